/*
 * Checks which rows LanguageSel builds from the supportLang setting, what picking a row changes in
 * the settings and the translations, and which code defaultLanguage gives for a locale. Tests set
 * the printer's languages through allow_ and read the list back through rows_. The store, the list
 * and GlobalPara are shared, so a language picked in one test is still in use when the next
 * begins.
 */
#include "app/GlobalPara.h"
#include "app/LanguageSel.h"
#include "settings/ConfigSet.h"
#include "../settings/support/SettingsFixture.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QtTest>

// The language list follows the printer's languages, marks the one in use
// and switches the interface when a row is picked.
class tst_LanguageSel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsOfThePrinter_data();
    void rowsOfThePrinter();
    void outOfRangeSelectionIsIgnored();
    void pickingARowStoresItsCode();
    void printerWithoutTheLanguageSwitchesToEnglish();
    void defaultLanguage_data();
    void defaultLanguage();

private:
    void allow_(const QString& languages);
    QStringList rows_() const;
    SettingsFixture fixture;
    ConfigSet* store = nullptr;
    LanguageSel* list = nullptr;
};

void tst_LanguageSel::initTestCase()
{
    // The fixture's store comes first, so that the list is asked for only once those settings are
    // in place.
    store = fixture.freshStore();
    list = LanguageSel::getInstance();
    new QAbstractItemModelTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
}

void tst_LanguageSel::allow_(const QString& languages)
{
    // The value is stored before the signal goes out, because the signal makes the list follow it.
    // The rows are expected to be new as soon as allow_ returns, without a turn of the event loop.
    store->setMachineConfParaS("supportLang", languages, false);
    emit store->changeMachineSig();
}

QStringList tst_LanguageSel::rows_() const
{
    QStringList names;
    for (int row = 0; row < list->rowCount(); ++row)
        names << list->data(list->index(row), LanguageSel::LanguageNameRole).toString();
    return names;
}

void tst_LanguageSel::rowsOfThePrinter_data()
{
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("two") << "en,de" << QStringList({"Deutsch/German", "English"});
    // Codes are split at the comma and not trimmed, so " de" does not match "de" and only English
    // is left.
    QTest::newRow("a blank is part of the code") << "en, de" << QStringList({"English"});
    QTest::newRow("none") << "" << QStringList();
    QStringList every;
    // The codes come from the table itself, so a language added there fails this row until its
    // name is listed below.
    for (const auto& language : LanguageSel::languageTable())
        every << language.first;
    // Code units put capital Latin letters before small ones, so "español" (U+0065) follows "Türk
    // dili" (U+0054) and still precedes "Česká" (U+010C).
    QTest::newRow("every language, by code units")
        << every.join(',')
        << QStringList({"A magyar/Hungarian", "Deutsch/German", "English", QString::fromUtf8("Français/French"),
                        "Italiano/Italian", "Nederlands/Holland", "Polski/Poland",
                        QString::fromUtf8("Português/Portuguese"), "Suomi/Finland",
                        QString::fromUtf8("Türk dili/Turkish"), QString::fromUtf8("español/Spanish"),
                        QString::fromUtf8("Česká republika/Czech Republic"), QString::fromUtf8("Ελλάδα/Greek"),
                        QString::fromUtf8("русский/Russian"), QString::fromUtf8("العربية/Arabic"),
                        QString::fromUtf8("日本語/Japanese"), QString::fromUtf8("简体中文/Simplified Chinese"),
                        QString::fromUtf8("繁體中文/Traditional Chinese"), QString::fromUtf8("한국어/Korean")});
}

void tst_LanguageSel::rowsOfThePrinter()
{
    QFETCH(QString, allowed);
    QFETCH(QStringList, rows);
    QSignalSpy counted(list, &LanguageSel::languageNum_Notify);
    allow_(allowed);
    QCOMPARE(rows_(), rows);
    QCOMPARE(list->getLanguageNum(), rows.size());
    // A change of printer is announced once, however many rows it brings.
    QCOMPARE(counted.count(), 1);
}

void tst_LanguageSel::outOfRangeSelectionIsIgnored()
{
    allow_("en,de");
    const int before = list->getCurrentIndex();
    QSignalSpy changed(list, &LanguageSel::currentIndex_Notify);
    list->set_currentIndex(-1);
    // With two rows the valid indexes are 0 and 1, so -1 and 2 are the nearest ones outside.
    list->set_currentIndex(list->rowCount());
    QCOMPARE(list->getCurrentIndex(), before);
    QCOMPARE(changed.count(), 0);
}

void tst_LanguageSel::pickingARowStoresItsCode()
{
    allow_("en,de");
    // Made after allow_, so that it counts only what the pick itself sends.
    QSignalSpy retranslated(GlobalPara::getInstance(), &GlobalPara::retranslateSig);
    // Row 0 is German although the setting names en first, because the rows are sorted by name.
    list->set_currentIndex(0);
    QCOMPARE(store->getGlobalConfParaS("languageName"), QStringLiteral("de"));
    QCOMPARE(list->getCurrentLanguageName(), QStringLiteral("Deutsch/German"));
    QCOMPARE(retranslated.count(), 1);
    // translate returns the source text when no translator knows it, so the German text shows that
    // the translation is loaded.
    QCOMPARE(QCoreApplication::translate("RepairInfoModel", "Broken Edge(%1)"), QStringLiteral("Defekte Kante(%1)"));
    list->set_currentIndexByUniqueName("en");
    QCOMPARE(store->getGlobalConfParaS("languageName"), QStringLiteral("en"));
    QCOMPARE(list->getCurrentLanguageName(), QStringLiteral("English"));
}

void tst_LanguageSel::printerWithoutTheLanguageSwitchesToEnglish()
{
    allow_("en,de");
    list->set_currentIndexByUniqueName("de");
    QCOMPARE(GlobalPara::getInstance()->getLanguageName(), QStringLiteral("de"));
    allow_("en");
    QCOMPARE(rows_(), QStringList({"English"}));
    QCOMPARE(GlobalPara::getInstance()->getLanguageName(), QStringLiteral("en"));
    // German was also row 0 before, so the index alone would not show the switch. The language
    // name checked above does.
    QCOMPARE(list->getCurrentIndex(), 0);
}

void tst_LanguageSel::defaultLanguage_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("code");
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << "en,de" << "de";
    // The country counts as well as the language: Austrian German finds no entry and falls back to
    // en, even though de is allowed.
    QTest::newRow("Austria is not in the table") << QLocale(QLocale::German, QLocale::Austria) << "en,de" << "en";
    QTest::newRow("not allowed by the printer") << QLocale(QLocale::German, QLocale::Germany) << "en" << "en";
    QTest::newRow("Taiwan") << QLocale(QLocale::Chinese, QLocale::Taiwan) << "zh_TW,en" << "zh_TW";
}

void tst_LanguageSel::defaultLanguage()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, allowed);
    QFETCH(QString, code);
    // No changeMachineSig is sent: the static defaultLanguage goes by the stored setting, not by
    // the rows of the list.
    store->setMachineConfParaS("supportLang", allowed, false);
    // A default-made QLocale copies the present default, so it must be taken before setDefault,
    // which acts on the whole process.
    const QLocale before;
    QLocale::setDefault(locale);
    QCOMPARE(LanguageSel::defaultLanguage(), code);
    QLocale::setDefault(before);
}

QTEST_MAIN(tst_LanguageSel)
#include "tst_LanguageSel.moc"

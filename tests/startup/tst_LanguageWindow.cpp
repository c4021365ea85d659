#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "app/LanguageSel.h"
#include "common/ProgramUnderTest.h"
#include "settings/ConfigSet.h"

// The Language menu of the running program lists the languages the printer
// allows and switches the interface text at once.
class TestLanguageWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void languageMenuSwitchesTheInterface();
    void cleanupTestCase();

private:
    static int rowOf(const QString& name);
    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
};

void TestLanguageWindow::initTestCase()
{
    QVERIFY(program.start());
}

void TestLanguageWindow::cleanupTestCase()
{
    program.shutdown();
}

int TestLanguageWindow::rowOf(const QString& name)
{
    LanguageSel* languages = LanguageSel::getInstance();
    for (int row = 0; row < languages->rowCount(); ++row)
        if (languages->data(languages->index(row), Qt::UserRole + 1).toString() == name)
            return row;
    return -1;
}

void TestLanguageWindow::languageMenuSwitchesTheInterface()
{
    // The default printer offers the shipped translations.
    const int german = rowOf(QStringLiteral("Deutsch/German"));
    const int english = rowOf(QStringLiteral("English"));
    QVERIFY(german >= 0 && english >= 0);
    QQuickItem* file = program.item(QStringLiteral("fileMenu"));
    QVERIFY(file);
    QCOMPARE(file->property("text").toString(), QStringLiteral("File"));

    program.chooseFromMenu(QStringLiteral("languageMenu"), QStringLiteral("language_%1").arg(german),
                           QStringLiteral("language-menu.png"));
    QTRY_COMPARE(file->property("text").toString(), QStringLiteral("Datei"));
    QCOMPARE(program.item(QStringLiteral("languageMenu"))->property("text").toString(), QStringLiteral("Sprache"));
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("languageName"), QString()),
             QStringLiteral("de"));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("language-german.png"));

    program.chooseFromMenu(QStringLiteral("languageMenu"), QStringLiteral("language_%1").arg(english));
    QTRY_COMPARE(file->property("text").toString(), QStringLiteral("File"));
}

QTEST_MAIN(TestLanguageWindow)
#include "tst_LanguageWindow.moc"

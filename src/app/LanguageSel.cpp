/*
 * Builds the language menu from the printer's "supportLang" setting and the table of known
 * languages, and applies the chosen one. updateLangSel runs at construction and on each printer
 * change: it refills codeOfName and rows, then selects the language in use or English. Selection
 * by index or by code ends in updateCurrentLang, which stores the code in GlobalPara and switches
 * the interface, so even a mere rebuild of the list writes the setting.
 */
#include "app/LanguageSel.h"

#include "app/AppLog.h"
#include "app/GlobalPara.h"
#include "app/TranslationFolders.h"
#include "settings/ConfigSet.h"

#include <QLocale>

#include <algorithm>

namespace {
// The country decides, not the locale's language: a German locale in Switzerland gives "en", since
// that country is not in the table. Codes here must also occur in languageTable, or the menu has
// no row for them.
QString defaultCodeOfCountry(QLocale::Country country)
{
    static const QHash<int, QString> table = {
        {QLocale::China, "zh_CN"},         {QLocale::Taiwan, "zh_TW"},        {QLocale::HongKong, "zh_TW"},
        {QLocale::Germany, "de"},          {QLocale::UnitedStates, "en"},     {QLocale::UnitedKingdom, "en"},
        {QLocale::Canada, "en"},           {QLocale::Australia, "en"},        {QLocale::Spain, "es"},
        {QLocale::Finland, "fi"},          {QLocale::France, "fr"},           {QLocale::Hungary, "hu"},
        {QLocale::Italy, "it"},            {QLocale::Japan, "jp"},            {QLocale::SouthKorea, "ko"},
        {QLocale::NorthKorea, "ko"},       {QLocale::Netherlands, "nl"},      {QLocale::Poland, "pl"},
        {QLocale::Brazil, "ptbr"},         {QLocale::Portugal, "ptbr"},       {QLocale::Russia, "ru"},
        {QLocale::Turkey, "tr"},           {QLocale::Egypt, "ar"},            {QLocale::Greece, "gr"},
        {QLocale::CzechRepublic, "cz"},
    };
    return table.value(int(country), QStringLiteral("en"));
}
} // namespace

// Display names serve as hash keys in updateLangSel, so two languages must not share one; the
// later would replace the earlier.
const QVector<QPair<QString, QString>>& LanguageSel::languageTable()
{
    static const QVector<QPair<QString, QString>> table = {
        {"zh_CN", QString::fromUtf8("简体中文/Simplified Chinese")},
        {"zh_TW", QString::fromUtf8("繁體中文/Traditional Chinese")},
        {"en", "English"},
        {"de", "Deutsch/German"},
        {"es", QString::fromUtf8("español/Spanish")},
        {"fi", "Suomi/Finland"},
        {"fr", QString::fromUtf8("Français/French")},
        {"hu", "A magyar/Hungarian"},
        {"it", "Italiano/Italian"},
        {"jp", QString::fromUtf8("日本語/Japanese")},
        {"ko", QString::fromUtf8("한국어/Korean")},
        {"nl", "Nederlands/Holland"},
        {"pl", "Polski/Poland"},
        {"ptbr", QString::fromUtf8("Português/Portuguese")},
        {"ru", QString::fromUtf8("русский/Russian")},
        {"tr", QString::fromUtf8("Türk dili/Turkish")},
        {"ar", QString::fromUtf8("العربية/Arabic")},
        {"gr", QString::fromUtf8("Ελλάδα/Greek")},
        {"cz", QString::fromUtf8("Česká republika/Czech Republic")},
    };
    return table;
}

LanguageSel* LanguageSel::getInstance()
{
    static LanguageSel* instance = new LanguageSel();
    return instance;
}

LanguageSel::LanguageSel()
{
    connect(ConfigSet::getInstance(), &ConfigSet::changeMachineSig, this, &LanguageSel::updateLangSel);
    updateLangSel();
}

int LanguageSel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant LanguageSel::data(const QModelIndex& index, int role) const
{
    if (role != LanguageNameRole || index.row() < 0 || index.row() >= rows.size())
        return QVariant();
    return rows.at(index.row());
}

QHash<int, QByteArray> LanguageSel::roleNames() const
{
    return {{LanguageNameRole, "languageName"}};
}

QStringList LanguageSel::supportedParts_()
{
    // Parts are not trimmed: "en,de" gives two usable codes, while a blank after the comma would
    // become part of the code and match nothing.
    return ConfigSet::getInstance()->getMachineConfParaS(QStringLiteral("supportLang")).split(QLatin1Char(','));
}

QString LanguageSel::getCurrentLanguageName() const
{
    return currentIndex >= 0 && currentIndex < rows.size() ? rows.at(currentIndex) : QString();
}

void LanguageSel::set_currentIndex(int index)
{
    // An index outside the rows is ignored and the present language stays.
    if (index < 0 || index >= rows.size())
        return;
    currentIndex = index;
    updateCurrentLang();
}

void LanguageSel::announceRow_(int row)
{
    // Callers pass currentIndex as it stands, which is -1 before the first selection.
    if (row < 0 || row >= rows.size())
        return;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

void LanguageSel::updateLangSel()
{
    const QStringList parts = supportedParts_();
    qCDebug(appLog) << "updateLangSel:" << parts;
    // Read before the selection below, which overwrites the stored name.
    const QString inUse = GlobalPara::getInstance()->getLanguageName();
    supportedCodes = QSet<QString>(parts.begin(), parts.end());
    codeOfName.clear();
    // A language needs both a table entry and the printer's permission; codes in "supportLang"
    // that the table lacks get no row.
    for (const auto& language : languageTable())
        if (supportedCodes.contains(language.first))
            codeOfName.insert(language.second, language.first);
    // Hash keys come in no fixed order, so they are sorted to keep rows stable. QString compares
    // by character code, which puts "English" before the Chinese, Japanese and Korean names.
    rows = codeOfName.keys();
    std::sort(rows.begin(), rows.end());
    // The language in use is kept when the printer allows it and its translation file is found,
    // for instance "de.qm" for "de". Otherwise the selection moves to English.
    const bool usable = supportedCodes.contains(inUse) &&
                        !TranslationFolders::find(inUse + QStringLiteral(".qm")).isEmpty();
    set_currentIndexByUniqueName(usable ? inUse : QStringLiteral("en"));
    beginResetModel();
    endResetModel();
    emit languageNum_Notify();
}

void LanguageSel::set_currentIndexByUniqueName(QString name)
{
    // Looks for the row by its code, since the row number changes with the printer. When no row
    // has the code, neither the selection nor the interface language changes.
    for (int row = 0; row < rows.size(); ++row) {
        if (codeOfName.value(rows.at(row)) == name) {
            currentIndex = row;
            updateCurrentLang();
            break;
        }
    }
    announceRow_(currentIndex);
}

void LanguageSel::updateCurrentLang()
{
    if (currentIndex < 0 || currentIndex >= rows.size())
        return;
    // Rows hold display names, so the code is looked up again: "Deutsch/German" gives "de", and
    // that is what the settings store.
    const QString code = codeOfName.value(rows.at(currentIndex));
    GlobalPara* settings = GlobalPara::getInstance();
    settings->storeLanguageName(code);
    settings->switchLanguage(code);
    emit currentIndex_Notify();
    announceRow_(currentIndex);
}

QString LanguageSel::defaultLanguage()
{
    const QLocale locale;
    QString code = defaultCodeOfCountry(locale.country());
    const QStringList parts = supportedParts_();
    // The fallback to "en" is not itself checked against the printer's list.
    if (!parts.contains(code))
        code = QStringLiteral("en");
    qCDebug(appLog) << "@@@@" << QLocale::languageToString(locale.language())
                    << QLocale::countryToString(locale.country())
                    << QLocale::scriptToString(locale.script()) << code;
    qCDebug(appLog) << QLocale::countryToString(locale.country()) << parts.size();
    return code;
}

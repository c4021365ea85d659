#include "app/Theme.h"

#include "app/AppLog.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/MachineParameterText.h"
#include "view/WindowOpPara.h"

#include <QDir>

#include <algorithm>

namespace {
const char* const kIdentityKey = "themeType";
} // namespace

Theme* Theme::getInstance()
{
    static Theme* instance = new Theme();
    return instance;
}

Theme::Theme()
{
    loadThemeFiles_();
    ConfigSet* store = ConfigSet::getInstance();
    setCurrentTheme(store->getGlobalConfParaS(QStringLiteral("theme"), QStringLiteral("default")), false);
    connect(store, &ConfigSet::factorySettingSig, this, &Theme::updateUI);
    const QRect screen = WindowOpPara::getInstance()->screenGeometry;
    r = displayScaleFor(screen.width(), screen.height(),
                        store->getGlobalConfParaF(QStringLiteral("displayScale"), 100.0f));
    emit r_Notify();
    readTooltipSetting_();
    emit isOpenImageTooltip_Notify();
}

Theme::~Theme()
{
    qDeleteAll(themes);
}

double Theme::displayScaleFor(int screenWidth, int screenHeight, double percent)
{
    const float f = std::max(0.8f, std::min(float(screenHeight) / 1024.0f, float(screenWidth) / 1920.0f));
    return percent / 100.0 * double(f);
}

void Theme::loadThemeFiles_()
{
    const QDir folder(ConfigSet::getInstance()->getPath(15));
    QStringList names = folder.entryList(QDir::Files, QDir::Unsorted);
    std::sort(names.begin(), names.end());
    for (const QString& name : names)
        themes.append(new Configuration(folder.filePath(name), &themes, QLatin1String(kIdentityKey), true, false));
    for (Configuration* theme : qAsConst(themes))
        themeTable.insert(theme->values.value(QStringLiteral("name"), QStringLiteral("unknownTheme")), theme);
}

void Theme::setCurrentTheme(QString theme, bool reload)
{
    if (theme.isEmpty())
        return;
    Configuration* found = themeTable.value(theme, nullptr);
    if (!found)
        return;
    if (reload) {
        const QString path = found->filePath;
        found->values.clear();
        found->keyOrder.clear();
        found->load(path, &themes, QLatin1String(kIdentityKey), true, false);
    }
    colors.clear();
    sizes.clear();
    fontFamilies.clear();
    fontPixels.clear();
    currentTheme = theme;
    fillTables_(found);
}

// Entries may name an earlier entry of their kind, so the keys are read in
// file order (inherited keys where the "__inherit" line stands).
void Theme::fillTables_(const Configuration* theme)
{
    for (const QString& key : theme->keyOrder) {
        const QStringList parts = key.split(QLatin1Char('@'));
        if (parts.size() != 2)
            continue;
        const QString& kind = parts.at(0);
        const QString& name = parts.at(1);
        const QString value = theme->values.value(key);
        // A value that is neither an earlier name nor a number reads 0, and the log names it.
        const auto numberOrNamed = [&](const QHash<QString, float>& known) {
            return known.contains(value) ? known.value(value)
                                         : MachineParameterText::readFloat(key, value, theme->filePath);
        };
        const auto component = [&](const QString& text) {
            return MachineParameterText::readInt(key, text, theme->filePath);
        };
        if (kind == QLatin1String("size")) {
            sizes.insert(name, numberOrNamed(sizes));
        } else if (kind == QLatin1String("fontPixel")) {
            fontPixels.insert(name, numberOrNamed(fontPixels));
        } else if (kind == QLatin1String("color")) {
            const QStringList rgb = value.split(QLatin1Char(','));
            if (rgb.size() == 3)
                colors.insert(name, QColor(component(rgb[0]), component(rgb[1]), component(rgb[2]), 255));
            else if (colors.contains(value))
                colors.insert(name, colors.value(value));
        } else if (kind == QLatin1String("fontFamily")) {
            fontFamilies.insert(name, fontFamilies.contains(value) ? fontFamilies.value(value) : value);
        }
    }
}

float Theme::getSize(QString name) const
{
    const auto it = sizes.constFind(name);
    if (it == sizes.constEnd()) {
        qCWarning(appLog) << "######Theme Error: unknown size:" << name;
        return 100.0f;
    }
    return float(double(it.value()) * r);
}

QString Theme::getFontFamily(QString name) const
{
    const auto it = fontFamilies.constFind(name);
    if (it == fontFamilies.constEnd()) {
        qCWarning(appLog) << "######Theme Error: unknown font family:" << name;
        return QStringLiteral("None");
    }
    return it.value();
}

float Theme::getFontPixel(QString name) const
{
    const auto it = fontPixels.constFind(name);
    if (it == fontPixels.constEnd()) {
        qCWarning(appLog) << "######Theme Error: unknown font pixel:" << name;
        return 100.0f;
    }
    return float(double(it.value()) * r);
}

QColor Theme::getColor(QString name) const
{
    const auto it = colors.constFind(name);
    if (it == colors.constEnd()) {
        qCWarning(appLog) << "######Theme Error: unknown color:" << name;
        return QColor(255, 0, 0, 255);
    }
    return it.value();
}

void Theme::reloadUI()
{
    static int reloadCount = 0;
    setCurrentTheme(currentTheme, true);
    setObjectNameText(QString::number(reloadCount++));
    emit zero_Notify();
    emit null_Notify();
}

void Theme::readTooltipSetting_()
{
    isOpenImageTooltip =
        ConfigSet::getInstance()->getGlobalConfParaF(QStringLiteral("isOpenImageTooltip"), 0.0f) != 0.0f;
}

void Theme::updateUI()
{
    readTooltipSetting_();
    emit isOpenImageTooltip_Notify();
}

void Theme::setObjectNameText(const QString& value)
{
    objectNameText = value;
    emit objectName_Notify();
}

void Theme::setZero(float value)
{
    zero = value != 0.0f;
    emit zero_Notify();
}

void Theme::setNull(const QString& value)
{
    nullText = value;
    emit null_Notify();
}

void Theme::setR(double value)
{
    r = value;
    emit r_Notify();
}

void Theme::setIsOpenImageTooltip(bool value)
{
    isOpenImageTooltip = value;
    ConfigSet::getInstance()->setGlobalConfParaF(QStringLiteral("isOpenImageTooltip"), value ? 1.0f : 0.0f);
    emit isOpenImageTooltip_Notify();
}

void Theme::setDisableSpecifyTools(int bits)
{
    disableSpecifyTools = bits;
    emit disableSpecifyTools_Notify();
}

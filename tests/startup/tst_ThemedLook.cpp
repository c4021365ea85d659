#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/Theme.h"
#include "settings/ConfigSet.h"
#include "view/WindowOpPara.h"
#include "../settings/support/SettingsFixture.h"

// The window's look comes from the theme alone: the QML names no colour of
// its own, the style asks the theme only for entries it has, and a reloaded
// theme reaches every colour the style hands out.
class TestThemedLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void styleFindsEveryEntry();
    void styleFollowsAReload();
    void qmlNamesNoColourOfItsOwn();

private:
    // The style's colours by property name, lists as name[i].
    QHash<QString, QColor> styleColours_() const;
    void writeTheme_(const QByteArray& text) const;

    SettingsFixture fixture;
    QTemporaryDir resources;
    QString shippedResources;
    QByteArray shippedTheme;
    QQmlEngine engine;
    std::unique_ptr<QObject> holder;
    QObject* style = nullptr;
};

namespace {

QStringList themeErrors;

void collectThemeErrors(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QLatin1String("######Theme Error")))
        themeErrors.append(message);
}

// Every colour entry "color@name:r,g,b" of a theme text as its opposite.
QByteArray invertColours(const QByteArray& theme)
{
    QByteArrayList lines = theme.split('\n');
    static const QRegularExpression entry(QStringLiteral("^(color@[^:]+:)(\\d+),(\\d+),(\\d+)$"));
    for (QByteArray& line : lines) {
        const QRegularExpressionMatch match = entry.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        line = QStringLiteral("%1%2,%3,%4")
                   .arg(match.captured(1))
                   .arg(255 - match.captured(2).toInt())
                   .arg(255 - match.captured(3).toInt())
                   .arg(255 - match.captured(4).toInt())
                   .toUtf8();
    }
    return lines.join('\n');
}

QColor inverted(const QColor& c)
{
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), c.alpha());
}

} // namespace

void TestThemedLook::initTestCase()
{
    QVERIFY(resources.isValid());
    ConfigSet* store = fixture.freshStore();
    shippedResources = store->resourceDir;
    QFile shipped(shippedResources + "/theme/dark.cfg");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    shippedTheme = shipped.readAll();
    SettingsFixture::writeFile(resources.filePath("machine/.keep"), "");
    writeTheme_(shippedTheme);
    store->resourceDir = resources.path();
    store->setGlobalConfParaS("theme", "dark");
    WindowOpPara::getInstance()->screenGeometry = QRect(0, 0, 1920, 1080);
    qmlRegisterSingletonInstance("Vexil", 1, 0, "Theme", Theme::getInstance());
    engine.rootContext()->setContextProperty(QStringLiteral("T_r"), 1.0);

    QtMessageHandler previous = qInstallMessageHandler(collectThemeErrors);
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport \"qrc:/component\"\nQtObject { property QtObject style: VxStyle }\n",
                      QUrl(QStringLiteral("qrc:/themedLook.qml")));
    holder.reset(component.create());
    qInstallMessageHandler(previous);
    QVERIFY2(holder, qPrintable(component.errorString()));
    style = holder->property("style").value<QObject*>();
    QVERIFY(style);
}

void TestThemedLook::cleanupTestCase()
{
    holder.reset();
    ConfigSet::getInstance()->resourceDir = shippedResources;
}

void TestThemedLook::writeTheme_(const QByteArray& text) const
{
    SettingsFixture::writeFile(resources.filePath("theme/dark.cfg"), text);
}

QHash<QString, QColor> TestThemedLook::styleColours_() const
{
    QHash<QString, QColor> colours;
    const QMetaObject* meta = style->metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(style);
        if (value.canConvert<QVariantList>() && value.userType() != QMetaType::QString) {
            const QVariantList list = value.toList();
            for (int k = 0; k < list.size(); ++k)
                if (list.at(k).userType() == QMetaType::QColor)
                    colours.insert(QStringLiteral("%1[%2]").arg(QString::fromLatin1(property.name())).arg(k),
                                   list.at(k).value<QColor>());
        } else if (value.userType() == QMetaType::QColor) {
            colours.insert(QString::fromLatin1(property.name()), value.value<QColor>());
        }
    }
    return colours;
}

// An entry the theme lacks would be a red fallback and a log line.
void TestThemedLook::styleFindsEveryEntry()
{
    QVERIFY2(themeErrors.isEmpty(), qPrintable(themeErrors.join('\n')));
    const QHash<QString, QColor> colours = styleColours_();
    QVERIFY(colours.size() > 40);
    QCOMPARE(colours.value("panel"), Theme::getInstance()->getColor("panelBackground"));
    QCOMPARE(colours.value("modelColours[1]"), QColor("#c0504d"));
    QCOMPARE(style->property("fontPixels").toReal(), 14.0);
}

void TestThemedLook::styleFollowsAReload()
{
    const QHash<QString, QColor> before = styleColours_();
    writeTheme_(invertColours(shippedTheme).replace("fontPixel@default:14", "fontPixel@default:18"));
    Theme::getInstance()->reloadUI();
    const QHash<QString, QColor> after = styleColours_();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QVERIFY2(after.value(it.key()).rgba() == inverted(it.value()).rgba(),
                 qPrintable(QStringLiteral("%1: %2 before, %3 after the reload")
                                .arg(it.key(), it.value().name(QColor::HexArgb),
                                     after.value(it.key()).name(QColor::HexArgb))));
    QCOMPARE(style->property("fontPixels").toReal(), 18.0);
    writeTheme_(shippedTheme);
    Theme::getInstance()->reloadUI();
    QCOMPARE(styleColours_(), before);
}

// A colour written into a page does not follow the theme.
void TestThemedLook::qmlNamesNoColourOfItsOwn()
{
    static const QRegularExpression literal(
        QStringLiteral("\"#[0-9a-fA-F]{3,8}\"|Qt\\.(rgba|rgb|hsla|hsva)\\(\\s*[0-9.]|"
                       "(color|Color|fillStyle|strokeStyle)\\s*[:=]\\s*\"(?!transparent\")[a-z]+\""));
    QStringList found;
    QDirIterator files(QStringLiteral(VOLMIRAX_SOURCE_DIR "/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        int number = 0;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            if (line.contains(literal))
                found.append(QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(number).arg(line.trimmed()));
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

QTEST_MAIN(TestThemedLook)
#include "tst_ThemedLook.moc"

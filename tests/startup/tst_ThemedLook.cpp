/*
 * Checks the look from two sides: the live VxStyle object is compared with the theme, and the QML
 * sources are searched with regular expressions for values written in by hand. The live part works
 * on a copy of the dark theme in a temporary folder, so a test can write a changed text, call
 * reloadUI and compare. Such a test puts the shipped text back and reloads, because the tests
 * share one engine, one style and one Theme. Theme errors are gathered by a message handler that
 * is installed only around the steps under test.
 */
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

// The window's look comes from the theme alone: the QML names no colour or
// size of its own, the style asks the theme only for entries it has, and a
// reloaded theme reaches every colour and size the style hands out.
class TestThemedLook : public QObject
{
    Q_OBJECT
private slots:
    // initTestCase creates the style and so fills themeErrors, which styleFindsEveryEntry reads.
    // That test must stay ahead of qmlAsksOnlyForSizesTheThemeHas, which clears the list.
    void initTestCase();
    void cleanupTestCase();
    void styleFindsEveryEntry();
    void styleFollowsAReload();
    void qmlNamesNoColourOfItsOwn();
    void qmlNamesNoSizeOfItsOwn();
    void qmlTypesIntoThemedFieldsOnly();
    void qmlPopsUpThemedOnly();
    void qmlAsksOnlyForSizesTheThemeHas();
    void itemsGrowWithTheThemesSizes();

private:
    // The style's colours by property name, lists as name[i].
    QHash<QString, QColor> styleColours_() const;
    // Only replaces the file; the running Theme takes up the text when reloadUI is called.
    void writeTheme_(const QByteArray& text) const;
    // Each line of the window's QML files that matches pattern, as file:line: text.
    static QStringList qmlLinesMatching_(const QRegularExpression& pattern);

    SettingsFixture fixture;
    QTemporaryDir resources;
    QString shippedResources;
    QByteArray shippedTheme;
    QQmlEngine engine;
    // Declared after engine so that it is destroyed first, as QML objects must not outlive their
    // engine. style is a plain pointer read from this object and is not owned.
    std::unique_ptr<QObject> holder;
    QObject* style = nullptr;
};

namespace {

// At namespace scope because a Qt message handler is a plain function pointer and cannot carry an
// object along.
QStringList themeErrors;

void collectThemeErrors(QtMsgType, const QMessageLogContext&, const QString& message)
{
    // Messages without the marker are dropped, not passed on, so while this handler is installed
    // nothing else is logged.
    if (message.contains(QLatin1String("######Theme Error")))
        themeErrors.append(message);
}

// Every colour entry "color@name:r,g,b" of a theme text as its opposite.
QByteArray invertColours(const QByteArray& theme)
{
    QByteArrayList lines = theme.split('\n');
    // Matches exactly three numbers: "color@x:16,32,48" becomes "color@x:239,223,207", while an
    // entry with a fourth number fails at the end anchor and stays as it is.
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

// Every plain size entry "size@name:number" of a theme text at twice its value.
QByteArray doubleSizes(const QByteArray& theme)
{
    QByteArrayList lines = theme.split('\n');
    // "size@gap:8" becomes "size@gap:16". A list of numbers does not match because of its commas,
    // and font entries do not because of their prefix, so both keep their values.
    static const QRegularExpression entry(QStringLiteral("^(size@[^:]+:)([0-9.]+)$"));
    for (QByteArray& line : lines) {
        const QRegularExpressionMatch match = entry.match(QString::fromUtf8(line));
        if (match.hasMatch())
            line = (match.captured(1) + QString::number(2 * match.captured(2).toDouble())).toUtf8();
    }
    return lines.join('\n');
}

QColor inverted(const QColor& c)
{
    // Alpha is kept, matching invertColours, which changes the three colour channels only.
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), c.alpha());
}

} // namespace

void TestThemedLook::initTestCase()
{
    QVERIFY(resources.isValid());
    ConfigSet* store = fixture.freshStore();
    // Read before resourceDir is pointed at the temporary folder below; cleanupTestCase needs the
    // original path to put it back.
    shippedResources = store->resourceDir;
    QFile shipped(shippedResources + "/theme/dark.cfg");
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    shippedTheme = shipped.readAll();
    SettingsFixture::writeFile(resources.filePath("machine/.keep"), "");
    writeTheme_(shippedTheme);
    store->resourceDir = resources.path();
    // The name must agree with the file writeTheme_ writes, theme/dark.cfg.
    store->setGlobalConfParaS("theme", "dark");
    WindowOpPara::getInstance()->screenGeometry = QRect(0, 0, 1920, 1080);
    // The first use of the theme here, so it comes after the store and the screen are set up, and
    // before the component that may import it is compiled.
    qmlRegisterSingletonInstance("Vexil", 1, 0, "Theme", Theme::getInstance());
    engine.rootContext()->setContextProperty(QStringLiteral("T_r"), 1.0);

    QtMessageHandler previous = qInstallMessageHandler(collectThemeErrors);
    QQmlComponent component(&engine);
    // VxStyle is assigned as a value, which works because it is a QML singleton. The URL is only
    // the base for imports and error messages; no file of that name is read.
    component.setData("import QtQml 2.15\nimport \"qrc:/component\"\nQtObject { property QtObject style: VxStyle }\n",
                      QUrl(QStringLiteral("qrc:/themedLook.qml")));
    holder.reset(component.create());
    // Put back before the checks, so that later messages are logged as usual again.
    qInstallMessageHandler(previous);
    QVERIFY2(holder, qPrintable(component.errorString()));
    style = holder->property("style").value<QObject*>();
    QVERIFY(style);
}

void TestThemedLook::cleanupTestCase()
{
    holder.reset();
    // The temporary folder is deleted along with the test object, so the store must not keep
    // pointing at it.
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
    // Starts at propertyOffset to leave out inherited properties such as objectName.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(style);
        // Strings are kept out explicitly so that none is taken apart as a list. A colour in a
        // list gets its position in the key, so the second one of modelColours is
        // "modelColours[1]".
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
    // Guards the reload test as well: its loop over the colours would pass without checking
    // anything if none were found.
    QVERIFY(colours.size() > 40);
    QCOMPARE(colours.value("panel"), Theme::getInstance()->getColor("panelBackground"));
    QCOMPARE(colours.value("modelColours[1]"), QColor("#c0504d"));
    QCOMPARE(style->property("fontPixels").toReal(), 14.0);
}

void TestThemedLook::styleFollowsAReload()
{
    const QHash<QString, QColor> before = styleColours_();
    // The font entry is changed along with the colours. If the theme no longer had this exact
    // text, replace would change nothing and the check for 18 would fail.
    writeTheme_(invertColours(shippedTheme).replace("fontPixel@default:14", "fontPixel@default:18"));
    Theme::getInstance()->reloadUI();
    const QHash<QString, QColor> after = styleColours_();
    // No channel can equal its own opposite, since 255 is odd (127 becomes 128). A colour that
    // missed the reload therefore fails here, whatever its value.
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
QStringList TestThemedLook::qmlLinesMatching_(const QRegularExpression& pattern)
{
    QStringList found;
    // Searches the source tree and not the resources built into the program. The macro is joined
    // to the path at compile time, so it has to be a string literal.
    QDirIterator files(QStringLiteral(VOLMIRAX_SOURCE_DIR "/qml"), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) {
            // Counted as a match, so the tests that expect an empty list fail on a file they could
            // not read.
            found.append(file.fileName() + ": unreadable");
            continue;
        }
        int number = 0;
        while (!file.atEnd()) {
            // Patterns see one line at a time. The line still ends in its newline, before which
            // the $ of a pattern also matches.
            const QString line = QString::fromUtf8(file.readLine());
            ++number;
            if (line.contains(pattern))
                found.append(QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(number).arg(line.trimmed()));
        }
    }
    return found;
}

void TestThemedLook::qmlNamesNoColourOfItsOwn()
{
    // Catches quoted hex colours, Qt colour functions whose first argument starts with a number,
    // and quoted names given to a colour property. Qt.rgba(c.r, c.g, c.b, 0.5) passes because it
    // starts from another colour, and "transparent" is let through by the lookahead.
    static const QRegularExpression literal(
        QStringLiteral("\"#[0-9a-fA-F]{3,8}\"|Qt\\.(rgba|rgb|hsla|hsva)\\(\\s*[0-9.]|"
                       "(color|Color|fillStyle|strokeStyle)\\s*[:=]\\s*\"(?!transparent\")[a-z]+\""));
    const QStringList found = qmlLinesMatching_(literal);
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

// Sizes come from the theme by name: no multiple of the display scale and no
// bare number in a size property. A size of 0 and a 1-pixel hairline (a
// border and the padding that keeps a popup's rows inside it) stay numbers;
// counts, ratios, opacities, z, durations and angles are no sizes.
void TestThemedLook::qmlNamesNoSizeOfItsOwn()
{
    static const QRegularExpression scaled(QStringLiteral("\\bT_r\\b|\\bTheme\\.(r|_r)\\b"));
    // Each found line begins with its file path, so the negative lookahead drops the lines of
    // VxStyle.qml, the one file allowed to use the scale.
    QStringList found = qmlLinesMatching_(scaled).filter(QRegularExpression(QStringLiteral("^(?!.*/VxStyle\\.qml:)")));
    // The number must be the whole value: "width: 24" matches, "width: 24 * n" does not. The end
    // is only looked at and not consumed, so a semicolon can also start the next match on the same
    // line.
    static const QRegularExpression bare(QStringLiteral(
        "(^|[{;])\\s*(?<name>([A-Za-z]+\\.)*(\\w*[wW]idth|\\w*[hH]eight|\\w*[sS]pacing|\\w*[mM]argins?|"
        "\\w*[pP]adding|radius|pixelSize|iconSize|sourceSize))\\s*:\\s*(?<value>-?[0-9.]+)\\s*(?=$|[;}])"));
    for (const QString& line : qmlLinesMatching_(bare)) {
        // Cuts off the path and line number: "/q/A.qml:12: width: 24" leaves "width: 24".
        const QString code = line.section(QLatin1String(": "), 1, -1);
        // One line can hold several sizes. In "Item { width: 24; height: 0 }" both match; the 24
        // is reported and the 0 passes.
        QRegularExpressionMatchIterator matches = bare.globalMatch(code);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const double value = match.captured(QStringLiteral("value")).toDouble();
            const QString name = match.captured(QStringLiteral("name"));
            const bool hairline =
                value == 1.0 && (name == QLatin1String("border.width") || name.endsWith(QLatin1String("adding")));
            if (value != 0.0 && !hairline)
                found.append(line);
        }
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

// A bare text field keeps the platform's colours and font and looks out of
// place on a dark theme; only the themed one may build on it.
void TestThemedLook::qmlTypesIntoThemedFieldsOnly()
{
    // The character before the name must be neither a word character nor a dot, so "VxTextField {"
    // and "T.TextField {" do not match.
    static const QRegularExpression bareField(QStringLiteral("(^|[^\\w.])TextField\\s*\\{"));
    const QStringList found =
        qmlLinesMatching_(bareField).filter(QRegularExpression(QStringLiteral("^(?!.*/VxTextField\\.qml:)")));
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

// A bare pop-up has the platform's frame and its own close rules; the
// window's dialogs and small choices build on the themed components only.
void TestThemedLook::qmlPopsUpThemedOnly()
{
    static const QRegularExpression barePopup(QStringLiteral("(^|[^\\w.])Popup\\s*\\{"));
    const QStringList found =
        qmlLinesMatching_(barePopup).filter(QRegularExpression(QStringLiteral("^(?!.*/qml/component/)")));
    QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
}

// A name the theme lacks would be a size of 100 and a log line.
void TestThemedLook::qmlAsksOnlyForSizesTheThemeHas()
{
    // Finds lookups with a literal name only; a name put together at run time is not seen by this
    // test.
    static const QRegularExpression lookup(QStringLiteral("VxStyle\\.(size|pixels|fontSize)\\(\"(\\w+)\"\\)"));
    const QStringList lines = qmlLinesMatching_(lookup);
    // Shows that the search reached the sources at all. With no files found, the other searches
    // would return empty lists and pass.
    QVERIFY(lines.size() > 300);
    themeErrors.clear();
    QtMessageHandler previous = qInstallMessageHandler(collectThemeErrors);
    for (const QString& line : lines) {
        QRegularExpressionMatchIterator matches = lookup.globalMatch(line);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const QString name = match.captured(2);
            // Font sizes are a separate kind of entry; size and pixels both look up a plain size.
            if (match.captured(1) == QLatin1String("fontSize"))
                Theme::getInstance()->getFontPixel(name);
            else
                Theme::getInstance()->getSize(name);
        }
    }
    qInstallMessageHandler(previous);
    QVERIFY2(themeErrors.isEmpty(), qPrintable(themeErrors.join('\n')));
}

void TestThemedLook::itemsGrowWithTheThemesSizes()
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick 2.15\nimport \"qrc:/component\"\n"
                      "VxButton { text: \"Probe\"; icon.source: \"qrc:/images/maxBtn.svg\" }\n",
                      QUrl(QStringLiteral("qrc:/themedSizeProbe.qml")));
    // The same button lives through the reload, so it can only grow if its bindings read the theme
    // again.
    std::unique_ptr<QObject> button(component.create());
    QVERIFY2(button, qPrintable(component.errorString()));
    const QSizeF before(button->property("implicitWidth").toReal(), button->property("implicitHeight").toReal());
    const qreal gapBefore = Theme::getInstance()->getSize("gap");
    writeTheme_(doubleSizes(shippedTheme));
    Theme::getInstance()->reloadUI();
    const QSizeF after(button->property("implicitWidth").toReal(), button->property("implicitHeight").toReal());
    QCOMPARE(Theme::getInstance()->getSize("gap"), 2 * gapBefore);
    // Larger is enough, not twice as large: doubleSizes leaves the font entries alone, so the text
    // part of the button does not double.
    QVERIFY2(after.width() > before.width() && after.height() > before.height(),
             qPrintable(QStringLiteral("%1 x %2 before, %3 x %4 with sizes doubled")
                            .arg(before.width()).arg(before.height()).arg(after.width()).arg(after.height())));
    writeTheme_(shippedTheme);
    Theme::getInstance()->reloadUI();
    // Coming back to the old height shows that a reload also shrinks an item that has grown.
    QCOMPARE(button->property("implicitHeight").toReal(), before.height());
}

// The macro creates the application object before the test object, so the engine member is built
// with an application already running.
QTEST_MAIN(TestThemedLook)
#include "tst_ThemedLook.moc"

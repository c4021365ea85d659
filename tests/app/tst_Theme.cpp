/*
 * Checks the theme against small theme files written into a temporary resource folder.
 * initTestCase() writes the files, points the settings store at the folder, sets theme, display
 * scale and screen size, and only then asks for the shared Theme instance. All tests work on that
 * one instance, so those that switch to another theme go back to "base" at the end. Order matters:
 * QtTest runs the slots as declared, and reloadReadsTheFileAgain() replaces a.cfg with a shorter
 * file, so tests that need its first contents come before it.
 */
#include "app/Theme.h"
#include "settings/ConfigSet.h"
#include "view/WindowOpPara.h"
#include "../settings/support/SettingsFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The theme: lookups with their references, inheritance and fallbacks, the
// choice and reload of a theme and the display scale.
class tst_Theme : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void displayScale_data();
    void displayScale();
    void scaleFollowsTheScreenAndTheSetting();
    void lookups();
    void referencesResolveInFileOrder();
    void inheritedThemeOverridesItsParent();
    void laterFileOfTheSameNameWins();
    void emptyOrUnknownNameKeepsTheTheme();
    void reloadReadsTheFileAgain();
    void zeroAndTooltip();
    void numbersThatAreNoNumberNameKeyAndFile_data();
    void numbersThatAreNoNumberNameKeyAndFile();

private:
    SettingsFixture fixture;
    // Removed from disk together with the test object, which is why cleanupTestCase() first points
    // the store back to the folder saved in shippedResources.
    QTemporaryDir resources;
    QString shippedResources;
    // The shared instance, not owned here.
    Theme* theme = nullptr;
};

void tst_Theme::initTestCase()
{
    ConfigSet* store = fixture.freshStore();
    const QString folder = resources.path() + "/theme/";
    SettingsFixture::writeFile(resources.path() + "/machine/.keep", "");
    // The order of the entries matters: "b" names the earlier "a", while "c" names "d", which
    // follows it. "link" names the earlier "red", and "word" names a colour that no entry defines.
    SettingsFixture::writeFile(folder + "a.cfg", "name:base\nthemeType:base\n"
                                                 "size@a:12\nsize@b:a\nsize@c:d\nsize@d:5\n"
                                                 "color@red:255,0,0\ncolor@link:red\ncolor@blue:0,0,255\n"
                                                 "color@word:navy\n"
                                                 "fontFamily@default:Sans\nfontFamily@:default\n"
                                                 "fontPixel@default:14\nfontPixel@:default\nother:1\n");
    // The parent is written in capitals although the file above says "base", so the lookup of the
    // parent has to ignore case.
    SettingsFixture::writeFile(folder + "b.cfg", "name:child\n__inherit:BASE\nsize@a:20\ncolor@x:1,2,3\n");
    // Two files with the same theme name and different values for "w", to show which one counts.
    SettingsFixture::writeFile(folder + "c1.cfg", "name:dup\nsize@w:1\n");
    SettingsFixture::writeFile(folder + "c2.cfg", "name:dup\nsize@w:2\n");
    shippedResources = store->resourceDir;
    store->resourceDir = resources.path();
    store->setGlobalConfParaS("theme", "base");
    store->setGlobalConfParaS("displayScale", "125");
    WindowOpPara::getInstance()->screenGeometry = QRect(0, 0, 3840, 2160);
    // Comes last, so that files, settings and screen size are in place when the theme is first
    // used.
    theme = Theme::getInstance();
}

void tst_Theme::cleanupTestCase()
{
    ConfigSet::getInstance()->resourceDir = shippedResources;
}

void tst_Theme::displayScale_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("r");
    QTest::newRow("full HD") << 1920 << 1080 << 100.0 << 1.0;
    // 1366 / 1920 and 768 / 1080 are both about 0.71, which is raised to the lower limit of 0.8.
    QTest::newRow("small screen stops at 0.8") << 1366 << 768 << 100.0 << 0.8;
    // The screen gives 3840 / 1920 = 2 and the setting 1.25, together 2.5.
    QTest::newRow("4K at 125 %") << 3840 << 2160 << 125.0 << 2.5;
}

void tst_Theme::displayScale()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, percent);
    QFETCH(double, r);
    // Both sides are brought to float, so the comparison uses float tolerance whatever type the
    // function returns.
    QCOMPARE(float(Theme::displayScaleFor(width, height, percent)), float(r));
}

void tst_Theme::scaleFollowsTheScreenAndTheSetting()
{
    // Comes from the 3840 x 2160 screen and the "125" set in initTestCase(). The sizes expected in
    // the other tests are multiplied by this 2.5.
    QCOMPARE(theme->getR(), 2.5);
    QCOMPARE(theme->r, 2.5);
    QCOMPARE(theme->getCurrentTheme(), QStringLiteral("base"));
}

void tst_Theme::lookups()
{
    // The file says 12, and the lookup returns it scaled: 12 * 2.5 = 30.
    QCOMPARE(theme->getSize("a"), 12.0f * 2.5f);
    QCOMPARE(theme->getFontPixel(), 14.0f * 2.5f);
    QCOMPARE(theme->getFontFamily(), QStringLiteral("Sans"));
    QCOMPARE(theme->getColor("link"), QColor(255, 0, 0, 255));
    // Unknown names: logged, and the fallback is not scaled.
    QTest::ignoreMessage(QtWarningMsg, "######Theme Error: unknown size: \"nothing\"");
    QCOMPARE(theme->getSize("nothing"), 100.0f);
    QTest::ignoreMessage(QtWarningMsg, "######Theme Error: unknown font pixel: \"nothing\"");
    QCOMPARE(theme->getFontPixel("nothing"), 100.0f);
    QTest::ignoreMessage(QtWarningMsg, "######Theme Error: unknown font family: \"nothing\"");
    QCOMPARE(theme->getFontFamily("nothing"), QStringLiteral("None"));
    // A colour that is neither three numbers nor an earlier colour makes no entry.
    QTest::ignoreMessage(QtWarningMsg, "######Theme Error: unknown color: \"word\"");
    // The fallback colour is opaque red, and the expected warning shows that it was used: QtTest
    // fails the test if an announced message does not arrive.
    QCOMPARE(theme->getColor("word"), QColor(255, 0, 0, 255));
}

void tst_Theme::referencesResolveInFileOrder()
{
    // "a" stands before "b" in the file, so its 12 is already known when "b" is read.
    QCOMPARE(theme->getSize("b"), 12.0f * 2.5f);
    // "c" names "d" before "d" exists: read as a number, 0.
    QCOMPARE(theme->getSize("c"), 0.0f);
}

void tst_Theme::inheritedThemeOverridesItsParent()
{
    theme->setCurrentTheme("child");
    QCOMPARE(theme->getCurrentTheme(), QStringLiteral("child"));
    // The child's own 20 replaces the 12 of its parent. "blue" below is found only in the parent,
    // "x" only in the child.
    QCOMPARE(theme->getSize("a"), 20.0f * 2.5f);
    QCOMPARE(theme->getColor("blue"), QColor(0, 0, 255));
    QCOMPARE(theme->getColor("x"), QColor(1, 2, 3));
    theme->setCurrentTheme("base");
}

void tst_Theme::laterFileOfTheSameNameWins()
{
    QStringList names = theme->getThemesName();
    // Sorted so that the check does not depend on the order in which the themes are listed. "dup"
    // appears once, although two files carry the name.
    names.sort();
    QCOMPARE(names, QStringList({"base", "child", "dup"}));
    theme->setCurrentTheme("dup");
    // The 2 comes from c2.cfg, which replaces the 1 from c1.cfg.
    QCOMPARE(theme->getSize("w"), 2.0f * 2.5f);
    theme->setCurrentTheme("base");
}

void tst_Theme::emptyOrUnknownNameKeepsTheTheme()
{
    theme->setCurrentTheme("", true);
    // No file defines this name, so "base" stays current and its sizes can still be looked up.
    theme->setCurrentTheme("nowhere");
    QCOMPARE(theme->getCurrentTheme(), QStringLiteral("base"));
    QCOMPARE(theme->getSize("a"), 12.0f * 2.5f);
}

void tst_Theme::reloadReadsTheFileAgain()
{
    // From here on "base" has no colours, fonts or other sizes, only "a" with a new value.
    SettingsFixture::writeFile(resources.path() + "/theme/a.cfg", "name:base\nthemeType:base\nsize@a:30\n");
    QSignalSpy objectName(theme, &Theme::objectName_Notify);
    QSignalSpy zero(theme, &Theme::zero_Notify);
    QSignalSpy null(theme, &Theme::null_Notify);
    theme->reloadUI();
    QCOMPARE(theme->getSize("a"), 30.0f * 2.5f);
    // The object name counts the reloads from "0", so this holds only while no earlier test calls
    // reloadUI().
    QCOMPARE(theme->getObjectName(), QStringLiteral("0"));
    theme->reloadUI();
    QCOMPARE(theme->getObjectName(), QStringLiteral("1"));
    // Each of the two reloads sends each of the three signals once.
    QCOMPARE(objectName.count(), 2);
    QCOMPARE(zero.count(), 2);
    QCOMPARE(null.count(), 2);
}

void tst_Theme::zeroAndTooltip()
{
    theme->setZero(0.5f);
    // The value does not come back as written: 0.5 reads as 1, while 0 stays 0.
    QCOMPARE(theme->getZero(), 1.0f);
    theme->setZero(0.0f);
    QCOMPARE(theme->getZero(), 0.0f);
    theme->setIsOpenImageTooltip(true);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("isOpenImageTooltip"), QStringLiteral("1"));
    // Changes the setting behind the theme's back. updateUI() has to read it again for the flag to
    // become false.
    ConfigSet::getInstance()->setGlobalConfParaS("isOpenImageTooltip", "0");
    theme->updateUI();
    QVERIFY(!theme->getIsOpenImageTooltip());
}

void tst_Theme::numbersThatAreNoNumberNameKeyAndFile_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::newRow("size a word") << "size@gap:wide" << "size@gap" << "wide";
    QTest::newRow("font size with a unit") << "fontPixel@big:14px" << "fontPixel@big" << "14px";
    // Only the part that is no number is reported, "green", not the whole colour.
    QTest::newRow("colour part a word") << "color@ink:10,green,30" << "color@ink" << "green";
}

// A hand-edited theme with a bad number still reads 0 there, but the log
// says which entry of which file.
void tst_Theme::numbersThatAreNoNumberNameKeyAndFile()
{
    QFETCH(QString, entry);
    QFETCH(QString, key);
    QFETCH(QString, text);
    const QString path = resources.path() + "/theme/a.cfg";
    // A good entry stands before the bad one, so the last check can show that one bad number does
    // not spoil the rest of the theme.
    SettingsFixture::writeFile(path, "name:base\nthemeType:base\nsize@a:30\n" + entry.toUtf8() + "\n");
    // Has to be announced before the theme is read, because the warning comes during reading. The
    // three values are filled in by one arg() call, so a percent sign in the path is not taken for
    // a placeholder.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QString(R"(settings value read as 0: "%1" is not a number ("%2") in "%3")")
                                                      .arg(key, text, path)));
    // "base" is already the current theme; with true as second argument its file is read again all
    // the same.
    theme->setCurrentTheme("base", true);
    QCOMPARE(theme->getSize("a"), 30.0f * 2.5f);
}

QTEST_MAIN(tst_Theme)
#include "tst_Theme.moc"

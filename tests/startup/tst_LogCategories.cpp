/*
 * Holds a table of folder names and their log categories and checks each category's name and
 * default levels, then runs a collision check to see a filter rule let a real trace line through.
 * Filter rules and the message handler belong to the whole process, so the helper puts the handler
 * back after its run and cleanup() resets the rules after each test.
 */
#include <QLoggingCategory>
#include <QTest>

#include <iterator>

#include "app/AppLog.h"
#include "autosupport/AutoSupportLog.h"
#include "console/ConsoleLog.h"
#include "core/CoreLog.h"
#include "dental/DentalLog.h"
#include "formats/FormatsLog.h"
#include "geometry/ColDetect.h"
#include "geometry/GeometryLog.h"
#include "io/IoLog.h"
#include "jobs/JobsLog.h"
#include "layout/LayoutLog.h"
#include "meshedit/MeshEditLog.h"
#include "net/NetLog.h"
#include "picture/PictureLog.h"
#include "platform/PlatformLog.h"
#include "plugin/PluginLog.h"
#include "scene/SceneLog.h"
#include "settings/SettingsLog.h"
#include "slicer/SlicerLog.h"
#include "startup/StartupLog.h"
#include "support/SupportLog.h"
#include "supportmode/SupportModeLog.h"
#include "tools/ToolsLog.h"
#include "view/ViewLog.h"

namespace {

using Category = const QLoggingCategory& (*)();

// Keeps the function, not the category it returns, so building the table calls none of them and
// the rule test can tell rows apart by comparing pointers.
struct FolderCategory
{
    const char* folder;
    Category category;
};

// Both tests read their folders from here, so a new folder is checked only once it has a row.
const FolderCategory folderCategories[] = {
    {"platform", platformLog},       {"core", coreLog},
    {"geometry", geometryLog},       {"settings", settingsLog},
    {"jobs", jobsLog},               {"support", supportLog},
    {"slicer", slicerLog},           {"io", ioLog},
    {"formats", formatsLog},         {"picture", pictureLog},
    {"tools", toolsLog},             {"scene", sceneLog},
    {"view", viewLog},
    {"app", appLog},                 {"supportmode", supportModeLog},
    {"autosupport", autoSupportLog}, {"meshedit", meshEditLog},
    {"layout", layoutLog},           {"dental", dentalLog},
    {"net", netLog},                 {"plugin", pluginLog},
    {"console", consoleLog},         {"startup", startupLog},
};

struct Caught
{
    // A copy of the bytes, as the context is only good during the handler's call.
    QByteArray category;
    QtMsgType type;
    QString text;
};

// A global, since a Qt message handler is a plain function and gets no pointer to data of the
// caller.
QList<Caught> caught;

// Passes nothing on to the previous handler, so messages caught here are not printed.
void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    caught.append({QByteArray(context.category), type, text});
}

// What one real trace line of the geometry kernel leaves with the handler.
QList<Caught> collisionCheckOfAnEmptyPlate()
{
    caught.clear();
    const QtMessageHandler previous = qInstallMessageHandler(catchMessage);
    ColDetect().detectAll({});
    // Without this, later messages of the test run would end up in the list instead of the test's
    // output.
    qInstallMessageHandler(previous);
    return caught;
}

} // namespace

// Every folder of the program logs under a category of its own, quiet but
// for warnings until a filter rule turns its trace on, so a user follows one
// subsystem without the noise of all the others.
class TestLogCategories : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test and data row, even a failed one, so a rule cannot leak
    // when a compare returns early.
    void cleanup();
    void folderTraceOffByDefault_data();
    void folderTraceOffByDefault();
    void ruleTurnsOneFolderTraceOn();
};

void TestLogCategories::cleanup()
{
    QLoggingCategory::setFilterRules(QString());
}

void TestLogCategories::folderTraceOffByDefault_data()
{
    QTest::addColumn<int>("row");
    // The row number goes into the column because int needs no metatype declaration, unlike the
    // function pointer.
    for (int i = 0; i < int(std::size(folderCategories)); ++i)
        QTest::newRow(folderCategories[i].folder) << i;
}

void TestLogCategories::folderTraceOffByDefault()
{
    QFETCH(int, row);
    const QLoggingCategory& category = folderCategories[row].category();
    QCOMPARE(QByteArray(category.categoryName()), "volmirax." + QByteArray(folderCategories[row].folder));
    // Qt turns debug on for a category declared without a message level, so such a one fails here.
    QVERIFY(!category.isDebugEnabled());
    QVERIFY(category.isInfoEnabled());
    QVERIFY(category.isWarningEnabled());
    QVERIFY(category.isCriticalEnabled());
}

void TestLogCategories::ruleTurnsOneFolderTraceOn()
{
    // The same run without a rule leaves nothing, so the line caught below is owed to the rule.
    QVERIFY(collisionCheckOfAnEmptyPlate().isEmpty());

    QLoggingCategory::setFilterRules(QStringLiteral("volmirax.geometry.debug=true"));
    const QList<Caught> lines = collisionCheckOfAnEmptyPlate();
    // Exactly one line, checked first because first() needs a list that is not empty.
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines.first().category, QByteArray("volmirax.geometry"));
    QCOMPARE(lines.first().type, QtDebugMsg);
    QCOMPARE(lines.first().text, QString("No Collision !"));
    // Debug has to be on for the geometry row and off for the other 22.
    for (const FolderCategory& other : folderCategories)
        QCOMPARE(other.category().isDebugEnabled(), other.category == geometryLog);

    QLoggingCategory::setFilterRules(QString());
    // The new rules act at once on categories already in use: the same check is silent again.
    QVERIFY(collisionCheckOfAnEmptyPlate().isEmpty());
}

QTEST_MAIN(TestLogCategories)
#include "tst_LogCategories.moc"

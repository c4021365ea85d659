#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "meshedit/ModelRepairOp.h"
#include "meshedit/support/EditScene.h"
#include "startup/ProgramStart.h"
#include "support/MeshChecks.h"
#include "view/LoadedFileListModel.h"
#include "view/MainWindow.h"
#include "view/WindowOpPara.h"

// The mesh tools as a user meets them: the Mesh menu opens the panel, the
// check lists its findings there, a boolean button unites two models, and
// with the extraction pick armed a click splits off the part under it.
class TestMeshEditWindow : public QObject
{
    Q_OBJECT
public:
    TestMeshEditWindow();

private slots:
    void initTestCase();
    void checkListsTheFindings();
    void unionButtonUnitesTwoModels();
    void clickExtractsThePartUnderTheMouse();
    void cleanupTestCase();

private:
    QQuickItem* item_(const char* name) const;
    void click_(QQuickItem* item);
    bool frames_(int count);
    QImage shot_(const QString& name);
    QStringList findingTexts_() const;
    QPoint onScreen_(Model* model, const QVector3D& local) const;

    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
};

namespace {
// The program keeps its settings, recent files and backups here. Set before
// the application object exists, which already reads the settings, so that
// programs of tests run side by side never share them.
struct OwnSettingsFolders
{
    QTemporaryDir folder;
    OwnSettingsFolders()
    {
        for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(kind, folder.filePath(QString::fromLatin1(kind)).toUtf8());
    }
};
const OwnSettingsFolders ownSettingsFolders;
} // namespace

TestMeshEditWindow::TestMeshEditWindow() = default;

void TestMeshEditWindow::initTestCase()
{
    QVERIFY(ownSettingsFolders.folder.isValid());
    static QByteArray programPath("VOLMIRAX");
    static QByteArray modelPath(VOLMIRAX_FIXTURES "/sample.stl");
    static char* argv[] = {programPath.data(), modelPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(2, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE_WITH_TIMEOUT(ModelSet::getInstance()->count(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    QTRY_VERIFY(WindowOpPara::getInstance()->currentModel);
}

void TestMeshEditWindow::cleanupTestCase()
{
    program->shutdown();
}

QQuickItem* TestMeshEditWindow::item_(const char* name) const
{
    return window->findChild<QQuickItem*>(QString::fromLatin1(name));
}

void TestMeshEditWindow::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool TestMeshEditWindow::frames_(int count)
{
    for (int i = 0; i < count; ++i) {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->update();
        if (!swapped.wait(5000))
            return false;
    }
    return true;
}

QImage TestMeshEditWindow::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

namespace {
// Rows made by a repeater have a parent item but no parent object.
void collectTexts(QQuickItem* item, const QString& name, QStringList& out)
{
    if (item->objectName() == name)
        out << item->property("text").toString();
    for (QQuickItem* child : item->childItems())
        collectTexts(child, name, out);
}
} // namespace

QStringList TestMeshEditWindow::findingTexts_() const
{
    QStringList texts;
    collectTexts(window->contentItem(), QStringLiteral("repairBranch"), texts);
    return texts;
}

// Mesh > Mesh tools… opens the panel; its check button lists the four kinds
// of findings for the model on the plate, which is closed and clean.
void TestMeshEditWindow::checkListsTheFindings()
{
    click_(item_("meshMenu"));
    click_(item_("meshToolsItem"));
    // The whole panel fits the window: its last button is reachable.
    QQuickItem* last = item_("surfaceBlur");
    QVERIFY(last);
    QTRY_VERIFY(last->mapToScene(QPointF(0, last->height())).y() <= window->height());
    QQuickItem* check = item_("repairCheckButton");
    click_(check);
    QTRY_COMPARE_WITH_TIMEOUT(ModelRepairOp::getInstance()->model, WindowOpPara::getInstance()->currentModel, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    // The tree fills its rows over a few frames: wait for the whole list.
    const QStringList clean = {QStringLiteral("Broken Surface(0)"), QStringLiteral("Broken Edge(0)"),
                               QStringLiteral("Broken Hole(0)"), QStringLiteral("Redundant Shell(0)")};
    QTRY_VERIFY2_WITH_TIMEOUT(findingTexts_() == clean,
                              qPrintable(findingTexts_().join(' ')
                                         + QStringLiteral(" with %1 models").arg(ModelSet::getInstance()->count())),
                              10000);
    QVERIFY(frames_(2));
    shot_(QStringLiteral("meshedit-check.png"));
    // The check's done slot asks for a plate layout: let it finish first.
    QTRY_VERIFY(!ModelRepairOp::getInstance()->hasPendingRuns());
    QTest::qWait(100);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
}

// A second cube overlapping the first by 0.6 x 0.7 x 0.8 of its size; the
// union button leaves one model spanning both.
void TestMeshEditWindow::unionButtonUnitesTwoModels()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* first = scene->modelAt(0);
    const double single = MeshChecks::signedVolume(first->_m_mesh);
    QVERIFY(single > 0);
    auto* second = new Model(*first, true);
    const QVector3D size = first->_m_boxSize;
    second->_m_position += size * QVector3D(0.4f, 0.3f, 0.2f);
    scene->addModel(second);
    QVERIFY(frames_(2));

    click_(item_("boolUnion"));
    QTRY_COMPARE_WITH_TIMEOUT(scene->count(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 30000);
    const double united = MeshChecks::signedVolume(scene->modelAt(0)->_m_mesh);
    // The united box; the volume itself is checked against exact values
    // by the boolean's own tests.
    QCOMPARE(scene->modelAt(0)->_m_boxSize, size * QVector3D(1.4f, 1.3f, 1.2f));
    QVERIFY2(united > 1.3 * single && united < 2 * single, qPrintable(QString::number(united / single)));
    QVERIFY(frames_(2));
    shot_(QStringLiteral("meshedit-union.png"));
}

// Where a point of the model shows in the window (logical pixels).
QPoint TestMeshEditWindow::onScreen_(Model* model, const QVector3D& local) const
{
    auto* view3d = window->contentItem()->findChild<MainWindow*>();
    if (!view3d)
        return {};
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMatrix4x4 place;
    model->getModelMatrix(place);
    const QVector3D ndc = view->viewProjectionMatrix.map(place.map(local));
    const float ratio = view->devicePixelRatio > 0 ? view->devicePixelRatio : 1.0f;
    const QPointF inView((ndc.x() + 1) * 0.5f * view->viewportWidth / ratio,
                         (1 - ndc.y()) * 0.5f * view->viewportHeight / ratio);
    return view3d->mapToScene(inView).toPoint();
}

// A model of two separate cubes in place of the united one; with the pick
// armed in the panel, a click on the first cube makes it a model of its own
// and the source keeps the second.
void TestMeshEditWindow::clickExtractsThePartUnderTheMouse()
{
    ModelSet* scene = ModelSet::getInstance();
    Model* united = scene->modelAt(0);
    const QVector3D place = united->_m_position;
    LoadedFileListModel::getInstance()->deleteModelbyUniqueName(united->_m_displayName);
    QTRY_COMPARE(scene->count(), 0);
    MeshGenerators::TriangleList shells = MeshGenerators::cube(QVector3D(0, 0, 0), 8);
    const MeshGenerators::TriangleList second = MeshGenerators::cube(QVector3D(14, 0, 0), 8);
    shells.insert(shells.end(), second.begin(), second.end());
    Model* source = editscene::addModel(shells);
    source->_m_position = place;
    emit LoadedFileListModel::getInstance()->requestSyncWithModelSet();
    QVERIFY(frames_(2));

    click_(item_("extractPick"));
    QTRY_VERIFY(item_("extractPick")->property("checked").toBool());
    const std::vector<QVector3D> corners = editscene::corners(source);
    QVector3D firstCentre;
    for (size_t i = 0; i < 36; ++i)
        firstCentre += corners[i] / 36.0f;
    const QPoint target = onScreen_(source, firstCentre);
    QVERIFY(window->contentItem()->contains(target));
    WindowOpPara* view = WindowOpPara::getInstance();
    QTest::mouseMove(window, target);
    QTRY_VERIFY_WITH_TIMEOUT(frames_(1) && view->hoveredModel == source && view->hoveredFaceIndex >= 0, 10000);

    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, target);
    QTRY_COMPARE_WITH_TIMEOUT(scene->count(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 30000);
    Model* piece = scene->modelAt(1);
    QVERIFY(piece->_m_name.endsWith(QStringLiteral("_extract")));
    QCOMPARE(editscene::corners(piece).size(), size_t(36));
    QCOMPARE(editscene::corners(source).size(), size_t(36));
    QVERIFY(frames_(2));
    shot_(QStringLiteral("meshedit-extract.png"));
    click_(item_("extractPick"));
    QTRY_VERIFY(!item_("extractPick")->property("checked").toBool());
}

QTEST_MAIN(TestMeshEditWindow)
#include "tst_MeshEditWindow.moc"

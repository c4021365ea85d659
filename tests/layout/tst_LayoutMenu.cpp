#include <QDir>
#include <QImage>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/DialogManage.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "settings/CurrentMachinePara.h"
#include "startup/ProgramStart.h"
#include "tools/ToolsProxy.h"

#include <memory>
#include <vector>

// The layout menu as a user meets it in the running program: two models
// pushed onto each other are laid out apart from the menu, Undo puts them
// back, and the plane cut opened from the same menu cuts a model in two.
class TestLayoutMenu : public QObject
{
    Q_OBJECT
public:
    TestLayoutMenu();

private slots:
    void initTestCase();
    void arrangingSeparatesOverlappingModels();
    void planeCutPanelCutsTheModel();
    void cleanupTestCase();

private:
    void click_(QQuickItem* item);
    void chooseFromLayoutMenu_(const char* entry);
    QQuickItem* item_(const char* name) const;
    std::vector<Model*> models_() const;
    QImage shot_(const QString& name);

    QTemporaryDir home;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
};

namespace {
// A model's outline seen from above, in plate millimetres.
QRectF footprint(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    const QVector3D lo = model->_m_position + model->_m_boxMin, hi = model->_m_position + model->_m_boxMax;
    return QRectF(QPointF(lo.x(), lo.y()), QPointF(hi.x(), hi.y()));
}

void moveTo(Model* model, float x, float y)
{
    QMutexLocker lock(&model->_m_mutex);
    model->_m_position.setX(x);
    model->_m_position.setY(y);
}
} // namespace

TestLayoutMenu::TestLayoutMenu()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestLayoutMenu::initTestCase()
{
    QVERIFY(home.isValid());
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
    QTRY_COMPARE_WITH_TIMEOUT(int(models_().size()), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    // A second copy, opened with the Open button.
    const QString path = QString::fromUtf8(modelPath);
    MyFileDialog::getInstance()->dialogRunner = [path](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{{path}, QString()};
    };
    click_(item_("openButton"));
    QTRY_COMPARE_WITH_TIMEOUT(int(models_().size()), 2, 20000);
    // The program's own layout after the load places the newcomer beside
    // the first; only then is the plate at rest.
    const std::vector<Model*> models = models_();
    QTRY_VERIFY_WITH_TIMEOUT(!footprint(models[0]).intersects(footprint(models[1])), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
}

void TestLayoutMenu::cleanupTestCase()
{
    program->shutdown();
}

QQuickItem* TestLayoutMenu::item_(const char* name) const
{
    return window->findChild<QQuickItem*>(QString::fromLatin1(name));
}

void TestLayoutMenu::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->width() > 0);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestLayoutMenu::chooseFromLayoutMenu_(const char* entry)
{
    click_(item_("layoutMenuButton"));
    QQuickItem* choice = item_(entry);
    QVERIFY(choice);
    // The menu opens with a short transition; click once it has settled.
    QTRY_VERIFY(choice->isVisible() && choice->opacity() == 1.0);
    shot_(QStringLiteral("layout-menu.png"));
    click_(choice);
}

std::vector<Model*> TestLayoutMenu::models_() const
{
    std::vector<Model*> live;
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            live.push_back(model);
    return live;
}

QImage TestLayoutMenu::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestLayoutMenu::arrangingSeparatesOverlappingModels()
{
    const std::vector<Model*> models = models_();
    QCOMPARE(int(models.size()), 2);
    moveTo(models[0], 10, 10);
    moveTo(models[1], 12, 11);
    QVERIFY(footprint(models[0]).intersects(footprint(models[1])));

    chooseFromLayoutMenu_("layoutAlongX");
    QTRY_VERIFY_WITH_TIMEOUT(!footprint(models[0]).intersects(footprint(models[1])), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const QRectF plate(-machine->machineWidth / 2, -machine->machineDepth / 2, machine->machineWidth,
                       machine->machineDepth);
    for (Model* model : models)
        QVERIFY(plate.contains(footprint(model)));
    shot_(QStringLiteral("layout-arranged.png"));

    // Undo puts both back on each other.
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY(footprint(models[0]).intersects(footprint(models[1])));
    QCOMPARE(models[0]->_m_position.x(), 10.0f);
}

// The panel opens on the z axis; a cut square to x through the model's
// middle shows that the axis buttons choose the plane.
void TestLayoutMenu::planeCutPanelCutsTheModel()
{
    const std::vector<Model*> before = models_();
    chooseFromLayoutMenu_("layoutPlaneCut");
    QTRY_VERIFY(DialogManage::getInstance()->getDialogCutVisible());
    click_(item_("cutAxisX"));
    QQuickItem* field = item_("cutPosition")->findChild<QQuickItem*>(QStringLiteral("input"));
    click_(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArray::number(qRound(before[0]->_m_position.x())))
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    click_(item_("cutApply"));
    QTRY_VERIFY_WITH_TIMEOUT(models_().size() > before.size(), 20000);
    QCOMPARE(DialogManage::getInstance()->getCutFaceAxis(), 0.0f);
    shot_(QStringLiteral("layout-cut.png"));
}

QTEST_MAIN(TestLayoutMenu)
#include "tst_LayoutMenu.moc"

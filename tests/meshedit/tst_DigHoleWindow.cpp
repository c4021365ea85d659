#include <QDir>
#include <QFile>
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "app/DialogManage.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "geometry/ModelStruct.h"
#include "jobs/JobSequence.h"
#include "meshedit/DigHoleOp.h"
#include "startup/ProgramStart.h"
#include "support/MeshGenerators.h"
#include "view/WindowOpPara.h"

#include <memory>

// Drilling a drain hole as a user does it in the running program: the dock
// bar's "Dig Hole" opens the panel, the size and depth are typed in, "Add a
// hole" waits for the click, and a click on the top of a hollowed cube opens
// its cavity and leaves the plug beside it.
class TestDigHoleWindow : public QObject
{
    Q_OBJECT
public:
    TestDigHoleWindow();

private slots:
    void initTestCase();
    void clickOnTheModelDrillsTheHole();
    void cleanupTestCase();

private:
    void click_(QQuickItem* item);
    void typeInto_(const char* field, const QString& text);
    QQuickItem* item_(const char* name) const;
    QPoint project_(const QVector3D& point) const;
    bool frames_(int count);
    QImage shot_(const QString& name);

    QTemporaryDir home;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
    Model* model = nullptr;
};

namespace {

// A 20 mm cube with a closed cavity 2 mm inside its faces, as an ASCII STL file.
bool writeHollowCube(const QString& path)
{
    MeshGenerators::TriangleList t = MeshGenerators::cube({0, 0, 0}, 20);
    MeshGenerators::TriangleList inner = MeshGenerators::cube({2, 2, 2}, 16);
    for (size_t i = 0; i + 2 < inner.size(); i += 3)
        t.insert(t.end(), {inner[i], inner[i + 2], inner[i + 1]});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "solid hollow\n";
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D n = QVector3D::normal(t[i], t[i + 1], t[i + 2]);
        out << "facet normal " << n.x() << ' ' << n.y() << ' ' << n.z() << "\nouter loop\n";
        for (size_t k = 0; k < 3; ++k)
            out << "vertex " << t[i + k].x() << ' ' << t[i + k].y() << ' ' << t[i + k].z() << '\n';
        out << "endloop\nendfacet\n";
    }
    out << "endsolid hollow\n";
    return true;
}

// Shells of the kernel's welded structure; -1 when an edge is not on exactly two faces.
int shells(Model* m)
{
    ModelStruct s(0.002f);
    s.model = m;
    s.build();
    for (const auto& e : s.edges)
        if (e.second->tris.size() != 2)
            return -1;
    s.labelComponents();
    return s.componentCount;
}

Model* plugOf(Model* m)
{
    for (Model* other : ModelSet::getInstance()->models())
        if (other != m && !other->_m_deleted && other->_m_name == m->_m_name + QStringLiteral("_plug"))
            return other;
    return nullptr;
}

} // namespace

TestDigHoleWindow::TestDigHoleWindow()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestDigHoleWindow::initTestCase()
{
    QVERIFY(home.isValid());
    static QByteArray programPath("VOLMIRAX");
    static QByteArray modelPath = home.filePath("hollow.stl").toUtf8();
    QVERIFY(writeHollowCube(QString::fromUtf8(modelPath)));
    static char* argv[] = {programPath.data(), modelPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(2, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_VERIFY_WITH_TIMEOUT(!ModelSet::getInstance()->models().empty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    model = ModelSet::getInstance()->models().front();
}

void TestDigHoleWindow::cleanupTestCase()
{
    program->shutdown();
}

QQuickItem* TestDigHoleWindow::item_(const char* name) const
{
    return window->findChild<QQuickItem*>(QString::fromLatin1(name));
}

void TestDigHoleWindow::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->width() > 0);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestDigHoleWindow::typeInto_(const char* name, const QString& text)
{
    QQuickItem* panelField = item_(name);
    QVERIFY(panelField);
    QQuickItem* field = panelField->findChild<QQuickItem*>(QStringLiteral("input"));
    click_(field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
}

// Window coordinates (logical pixels, y down) of a scene point.
QPoint TestDigHoleWindow::project_(const QVector3D& point) const
{
    const QVector3D ndc = WindowOpPara::getInstance()->viewProjectionMatrix.map(point);
    return QPoint(int((ndc.x() + 1) / 2 * window->width()), int((1 - ndc.y()) / 2 * window->height()));
}

bool TestDigHoleWindow::frames_(int count)
{
    for (int i = 0; i < count; ++i) {
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        window->update();
        if (!swapped.wait(5000))
            return false;
    }
    return true;
}

QImage TestDigHoleWindow::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestDigHoleWindow::clickOnTheModelDrillsTheHole()
{
    QCOMPARE(shells(model), 2);
    click_(item_("digHoleButton"));
    QTRY_VERIFY(DialogManage::getInstance()->getDialogDigHoleProVisible());
    typeInto_("digHoleSize", QStringLiteral("6"));
    typeInto_("digHoleDepth", QStringLiteral("5"));
    QQuickItem* keep = item_("digHoleKeep");
    if (!keep->property("checked").toBool())
        click_(keep);
    QTRY_VERIFY(keep->property("checked").toBool());
    click_(item_("digHoleAdd"));
    DigHoleOp* drill = DigHoleOp::getInstance();
    QVERIFY(drill->digHoleAppending);
    QCOMPARE(drill->size, 6.0f);
    QCOMPARE(drill->maxDepth, 5.0f);
    QVERIFY(drill->keepHole);
    QVERIFY(frames_(2));
    shot_(QStringLiteral("dighole-panel.png"));

    // The middle of the cube's top face, a little off the diagonal.
    const QVector3D top = model->_m_position + QVector3D(1.3f, -0.7f, model->_m_lift + model->_m_boxMax.z());
    const QPoint target = project_(top);
    QTest::mouseMove(window, target);
    WindowOpPara* view = WindowOpPara::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(frames_(1) && view->isHoverModel && view->hoveredFaceIndex >= 0, 10000);
    // The cutter is previewed under the mouse before the click.
    QVERIFY(frames_(2));
    const QImage preview = shot_(QStringLiteral("dighole-preview.png"));
    const QColor atMouse = preview.pixelColor(target * preview.devicePixelRatio());
    QVERIFY2(atMouse.green() > atMouse.red() + 60 && atMouse.green() > atMouse.blue() + 60,
             qPrintable(atMouse.name()));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, target);
    QTRY_VERIFY_WITH_TIMEOUT(plugOf(model), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    QCOMPARE(shells(model), 1);
    QVERIFY(frames_(3));
    shot_(QStringLiteral("dighole-drilled.png"));

    // Escape ends the wait for clicks.
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!drill->digHoleAppending);
    QTest::mouseMove(window, QPoint(window->width() - 40, window->height() - 60));
    QVERIFY(frames_(3));
    shot_(QStringLiteral("dighole-done.png"));
}

QTEST_MAIN(TestDigHoleWindow)
#include "tst_DigHoleWindow.moc"

#include <QMatrix4x4>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/LoadedFileListModel.h"
#include "support/CubeStl.h"
#include "view/SelectPainter.h"
#include "view/WindowOpPara.h"

// Edit ▸ Select models by area as a user drags it: the overlay dims the
// whole view, the rectangle follows the mouse with the button held, the
// models inside it are selected in the view and in the list, the menus
// still open over it, and Escape leaves it.
class TestAreaSelectionWindow : public QObject
{
    Q_OBJECT
public:
    TestAreaSelectionWindow();

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void draggedRectangleSelectsTheModelsInside_data();
    void draggedRectangleSelectsTheModelsInside();
    void menusOpenOverTheOverlay();
    void escapeLeavesTheSelection();

private:
    void startAreaSelection_();
    QPoint centreOf_(Model* model) const;

    ProgramUnderTest program;
    QQuickItem* painter = nullptr;
};

namespace {

const float kCubeSize = 10;
// Three cubes in a row along x, the last well apart from the other two.
const float kCubeX[3] = {-40, -20, 30};

// How dark the pixel is; the overlay's dimming darkens what it covers.
int lightness(const QImage& image, const QPoint& at)
{
    const qreal ratio = image.devicePixelRatio();
    return image.pixelColor(int(at.x() * ratio), int(at.y() * ratio)).lightness();
}

} // namespace

TestAreaSelectionWindow::TestAreaSelectionWindow() : program(TestRegistry::home(), ProgramUnderTest::kShownSoon) {}

void TestAreaSelectionWindow::initTestCase()
{
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << TestRegistry::home().filePath(QStringLiteral("cube%1.stl").arg(i));
        QVERIFY(writeCubeStl(files.last(), kCubeSize));
    }
    QVERIFY(program.start(files));
    QVERIFY(program.waitForModels(3));
    QVERIFY(program.waitIdle());
    WindowOpPara* view = WindowOpPara::getInstance();
    {
        QMutexLocker lock(&ViewStatePort::renderMutex());
        const std::vector<Model*> models = ModelSet::getInstance()->models();
        for (int i = 0; i < 3; ++i)
            models[size_t(i)]->_m_position = QVector3D(kCubeX[i], 0, models[size_t(i)]->_m_position.z());
    }
    view->setViewAxis(QStringLiteral("top"), false);
    emit view->updateRequestSig();
    QVERIFY(program.frames(3));
    painter = program.item(QStringLiteral("selectPainter"));
    QVERIFY(painter);
}

void TestAreaSelectionWindow::cleanupTestCase()
{
    program.shutdown();
}

// Each road starts with nothing selected and the overlay gone.
void TestAreaSelectionWindow::init()
{
    if (painter->isVisible()) {
        QTest::mouseClick(program.window(), Qt::RightButton, Qt::NoModifier, centreOf_(ModelSet::getInstance()->models().front()));
        QTRY_VERIFY(!painter->isVisible());
    }
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    for (int i = 0; i < 3; ++i)
        list->setModelSelected(i, false);
    QTRY_COMPARE(list->getSelectedModelNumber(), 0);
    for (Model* model : ModelSet::getInstance()->models())
        QVERIFY(!model->_m_selected);
}

QPoint TestAreaSelectionWindow::centreOf_(Model* model) const
{
    QMatrix4x4 place;
    model->getModelMatrix(place);
    return program.project(place.map(model->_m_boxCentre));
}

void TestAreaSelectionWindow::startAreaSelection_()
{
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectModelsByAreaItem"));
    QTRY_VERIFY(painter->isVisible());
    QVERIFY(program.frames(2));
}

void TestAreaSelectionWindow::draggedRectangleSelectsTheModelsInside_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // Drawn either way: from top left to bottom right, or back.
    QTest::newRow("left to right") << "topLeft" << "bottomRight";
    QTest::newRow("right to left") << "bottomRight" << "topLeft";
}

void TestAreaSelectionWindow::draggedRectangleSelectsTheModelsInside()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const QPoint first = centreOf_(models[0]), second = centreOf_(models[1]);
    const int margin = (second.x() - first.x()) / 2;
    const QPoint topLeft(first.x() - margin, std::min(first.y(), second.y()) - margin);
    const QPoint bottomRight(second.x() + margin, std::max(first.y(), second.y()) + margin);
    const QPoint start = from == QLatin1String("topLeft") ? topLeft : bottomRight;
    const QPoint end = to == QLatin1String("topLeft") ? topLeft : bottomRight;

    const QImage before = program.shot(QStringLiteral("area-before.png"));
    startAreaSelection_();
    QQuickWindow* window = program.window();
    // The dimming reaches the view's right edge.
    const QPoint nearRightEdge(window->width() - 6, window->height() / 2);
    const QImage started = program.shot(QStringLiteral("area-started.png"));
    QVERIFY2(lightness(started, nearRightEdge) < lightness(before, nearRightEdge),
             qPrintable(QStringLiteral("%1 → %2").arg(lightness(before, nearRightEdge)).arg(lightness(started, nearRightEdge))));

    QTest::mouseMove(window, start);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    const QPoint halfway = (start + end) / 2;
    QTest::mouseMove(window, halfway);
    SelectPainter* shape = SelectPainter::getInstance();
    QTRY_VERIFY(shape->points.size() == 2 && shape->points.last() == halfway);
    QTest::mouseMove(window, end);
    QTRY_VERIFY(shape->points.last() == end);
    QVERIFY(program.frames(2));
    // Inside the rectangle the view is not dimmed; beside it, it is.
    const QImage drawn = program.shot(QStringLiteral("area-dragged-%1.png").arg(from));
    const QPoint besideIt(bottomRight.x() + 2 * margin, bottomRight.y() + margin);
    QVERIFY(lightness(drawn, besideIt) < lightness(before, besideIt));
    const QPoint insideIt = (topLeft + bottomRight) / 2;
    QCOMPARE(lightness(drawn, insideIt), lightness(before, insideIt));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);

    QTRY_VERIFY(!painter->isVisible());
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QTRY_COMPARE(list->getSelectedModelNumber(), 2);
    QVERIFY(models[0]->_m_selected && models[1]->_m_selected);
    QVERIFY(!models[2]->_m_selected);
    QVERIFY(list->modelIsSelected(0) && list->modelIsSelected(1) && !list->modelIsSelected(2));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("area-selected-%1.png").arg(from));
}

// The menus open with the overlay up, and their entries work.
void TestAreaSelectionWindow::menusOpenOverTheOverlay()
{
    startAreaSelection_();
    program.chooseFromMenu(QStringLiteral("editMenu"), QStringLiteral("selectAllItem"), QStringLiteral("area-menu.png"));
    QTRY_COMPARE(LoadedFileListModel::getInstance()->getSelectedModelNumber(), 3);
}

void TestAreaSelectionWindow::escapeLeavesTheSelection()
{
    startAreaSelection_();
    QQuickWindow* window = program.window();
    const std::vector<Model*> models = ModelSet::getInstance()->models();
    const QPoint start = centreOf_(models[0]) - QPoint(30, 30);
    QTest::mouseMove(window, start);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(window, centreOf_(models[2]) + QPoint(30, 30));
    // Test programs beside this one share the display and may have taken
    // the activation; a key reaches the focus item only in the active window.
    if (!window->isActive()) {
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window, kPatientWaitMs));
    }
    QTRY_VERIFY(painter->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!painter->isVisible());
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, centreOf_(models[2]) + QPoint(30, 30));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("area-escaped.png"));
    QCOMPARE(LoadedFileListModel::getInstance()->getSelectedModelNumber(), 0);
    for (Model* model : models)
        QVERIFY(!model->_m_selected);
}

QTEST_MAIN(TestAreaSelectionWindow)

#include "tst_AreaSelectionWindow.moc"

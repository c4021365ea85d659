#include "common/ProgramUnderTest.h"
#include "common/RenderLocked.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include "common/FrameWait.h"
#include "common/MouseTarget.h"
#include <QTest>
#include <QUrl>
#include <QVector3D>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "jobs/JobSequence.h"
#include "slicer/SlicerJob.h"
#include "startup/ProgramStart.h"
#include "ui/MyMessageDialog.h"
#include "view/MainWindow.h"
#include "view/WindowOpPara.h"

#include <atomic>
#include <vector>

const QSize ProgramUnderTest::kWindowSize(1400, 860);

ProgramUnderTest::ProgramUnderTest(unsigned clickReadiness)
    : ownHome_(std::make_unique<IsolatedHome>())
    , home_(ownHome_.get())
    , clickReadiness_(clickReadiness)
{
}

ProgramUnderTest::ProgramUnderTest(const IsolatedHome& home, unsigned clickReadiness)
    : home_(&home)
    , clickReadiness_(clickReadiness)
{
}

// The program goes before its home.
ProgramUnderTest::~ProgramUnderTest() = default;

bool ProgramUnderTest::start(const QStringList& files, const QSize& size)
{
    return launch(files) && showWindow(size);
}

bool ProgramUnderTest::launch(const QStringList& files)
{
    if (!home_->isValid())
        return false;
    // The command line outlives the start: the program may read it later.
    static std::vector<QByteArray> arguments;
    static std::vector<char*> argv;
    arguments = {QByteArray("VOLMIRAX")};
    for (const QString& file : files)
        arguments.push_back(QFile::encodeName(file));
    argv.clear();
    for (QByteArray& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    program_ = std::make_unique<ProgramStart>();
    if (!program_->start(int(arguments.size()), argv.data(), 1.0f))
        return false;
    window_ = program_->window();
    return window_ != nullptr;
}

bool ProgramUnderTest::showWindow(const QSize& size)
{
    if (!window_)
        return false;
    window_->resize(size);
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_, kPatientWaitMs))
        return false;
    // A first start shows the version's notes once: closed as a user would.
    QQuickItem* notes = item(QStringLiteral("checkUpdatePanel"));
    if (notes && notes->isVisible()) {
        click(item(QStringLiteral("checkUpdateClose")));
        if (!QTest::qWaitFor([notes] { return !notes->isVisible(); }, kWindowWaitMs))
            return false;
    }
    return true;
}

void ProgramUnderTest::shutdown()
{
    if (program_)
        program_->shutdown();
}

namespace {

// Jobs finished so far, counted on the worker as each one ends: a job queued
// and finished while the posted events were being delivered posted its done
// signal after that delivery began, so the delivery left it waiting.
std::atomic<quint64>& finishedJobs()
{
    static std::atomic<quint64> count{0};
    static const bool counting = [] {
        JobSequence* jobs = JobSequence::getInstance();
        QObject::connect(jobs, &JobSequence::jobFinishedSig, jobs, [](Job*) { count.fetch_add(1); },
                         Qt::DirectConnection);
        return true;
    }();
    Q_UNUSED(counting);
    return count;
}

} // namespace

bool ProgramUnderTest::viewHoldsInput_()
{
    const auto* view = qobject_cast<const MainWindow*>(WindowOpPara::getInstance()->mainWindow);
    return view && view->holdsInput();
}

bool ProgramUnderTest::waitIdle(int timeoutMs)
{
    finishedJobs();
    return QTest::qWaitFor(
        [] {
            JobSequence* jobs = JobSequence::getInstance();
            // A click in the view may still wait for the pick of its place,
            // with the window's later input behind it: a test that goes on
            // and calls the program directly would act before the click.
            if (viewHoldsInput_())
                return false;
            // A job's done signal and last progress reports (the 0 that lifts
            // the busy mask) are posted to this thread before its worker
            // counts as free: deliver them (a slot may queue the next job)
            // before the program is called idle, again while jobs end
            // during a delivery.
            for (;;) {
                if (!jobs->isIdle())
                    return false;
                const quint64 before = finishedJobs().load();
                QCoreApplication::sendPostedEvents();
                if (!jobs->isIdle())
                    return false;
                if (finishedJobs().load() == before)
                    return true;
            }
        },
        timeoutMs);
}

bool ProgramUnderTest::waitProgressGone(int timeoutMs) const
{
    return waitIdle(timeoutMs)
           && QTest::qWaitFor([] { return WindowOpPara::getInstance()->progressVal <= 0.0f; }, timeoutMs);
}

bool ProgramUnderTest::waitForModels(int count, int timeoutMs) const
{
    // Counted as the plate shows them: a model a Delete took away stays in
    // the scene's list until a frame frees it, which a busy machine delays.
    return QTest::qWaitFor([count] { return liveModels() == count; }, timeoutMs);
}

// The frames free deleted models under the render lock, so the scene is
// read under it too.
int ProgramUnderTest::liveModels()
{
    GuiRenderLock frame;
    int count = 0;
    for (const Model* m : ModelSet::getInstance()->models())
        count += m->_m_deleted ? 0 : 1;
    return count;
}

bool ProgramUnderTest::hasLiveModelFrom(const QString& fileName)
{
    GuiRenderLock frame;
    for (const Model* m : ModelSet::getInstance()->models())
        if (!m->_m_deleted && QFileInfo(m->_m_name).fileName() == fileName)
            return true;
    return false;
}

bool ProgramUnderTest::frames(int count)
{
    return framesOf(window_, count);
}

bool ProgramUnderTest::framesOf(QQuickWindow* window, int count)
{
    for (int i = 0; i < count; ++i) {
        // Bounded as every window wait: on a loaded machine a
        // software-rendered frame of a million triangles took more than 20 s.
        if (!FrameWait::nextFrame(window, kWindowWaitMs))
            return false;
    }
    return true;
}

bool ProgramUnderTest::waitViewAtRest(int timeoutMs)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    const bool still = QTest::qWaitFor(
        [view] { return !view->camera.viewAnimTimer.isActive() && !view->camera.centreTimer.isActive(); },
        timeoutMs);
    return still && frames(2);
}

QQuickItem* ProgramUnderTest::item(const QString& name) const
{
    if (QQuickItem* found = window_->findChild<QQuickItem*>(name))
        return found;
    return findInTree(window_->contentItem(), name);
}

QQuickItem* ProgramUnderTest::sceneItem(const QString& name) const
{
    return findInTree(window_->contentItem(), name);
}

QObject* ProgramUnderTest::object(const QString& name) const
{
    return window_->findChild<QObject*>(name);
}

QQuickItem* ProgramUnderTest::findInTree(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findInTree(child, name))
            return found;
    return nullptr;
}

QQuickItem* ProgramUnderTest::input(const QString& fieldName) const
{
    QQuickItem* field = item(fieldName);
    return field ? field->findChild<QQuickItem*>(QStringLiteral("input")) : nullptr;
}

void ProgramUnderTest::click(QQuickItem* item)
{
    QVERIFY(item);
    const unsigned needs = clickReadiness_;
    const auto ready = [item, needs] {
        return (!(needs & Visible) || item->isVisible()) && (!(needs & HasWidth) || item->width() > 0)
               && (!(needs & Enabled) || item->isEnabled()) && (!(needs & Opaque) || item->opacity() == 1.0);
    };
    if (needs & WaitFor)
        QTRY_VERIFY2(ready(), qPrintable(item->objectName()));
    else
        QVERIFY2(ready(), qPrintable(item->objectName()));
    // Message boxes and dialogs are windows of their own.
    QQuickWindow* window = item->window();
    // A user clicks where the item is drawn. Items a model reset has just
    // made get their place in a layout when the window next draws; until
    // then they all stand at its top, and a click there lands on a sibling.
    if (window->isExposed())
        QVERIFY2(framesOf(window, 1), qPrintable(item->objectName()));
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // While a job shows progress the busy mask takes every click but the
    // Stop's; a user waits for the work to end before clicking under it.
    QQuickItem* mask = window == window_ ? this->item(QStringLiteral("busyMask")) : nullptr;
    if (mask && mask->isVisible())
        QTRY_VERIFY2(mouseTargetAt(window->contentItem(), centre) != mask,
                     qPrintable(item->objectName() + QStringLiteral(" lies under the busy mask")));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

QPoint ProgramUnderTest::hoverUntil(const std::function<QPoint()>& where, const std::function<bool()>& picked,
                                   int timeoutMs)
{
    QPoint at;
    int attempt = 0;
    const bool held = QTest::qWaitFor(
        [&] {
            at = where() + QPoint(attempt++ % 2, 0);
            QTest::mouseMove(window_, at);
            // A frame drawn meanwhile may have picked where the mouse was
            // before; only the pick made here answers.
            return waitHoverPickAt(at) && renderLocked(picked);
        },
        timeoutMs);
    return held ? at : QPoint(-1, -1);
}

bool ProgramUnderTest::waitHoverPickAt(const QPoint& at, int timeoutMs)
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The pick looks at the view item's own coordinates.
    const auto* sceneView = qobject_cast<const QQuickItem*>(view->mainWindow);
    const QPointF position = sceneView ? sceneView->mapFromScene(QPointF(at)) : QPointF(at);
    return QTest::qWaitFor(
        [&] {
            QMutexLocker lock(&ViewStatePort::renderMutex());
            return view->hoverPickRunning && view->hoverPickedAt == position;
        },
        timeoutMs);
}

void ProgramUnderTest::chooseFromMenu(const QString& menu, const QString& entry, const QString& shotName)
{
    click(item(menu));
    if (QTest::currentTestFailed())
        return;
    QQuickItem* choice = item(entry);
    QVERIFY2(choice, qPrintable(entry));
    // The menu opens with a short transition; click once it has settled.
    QTRY_VERIFY(choice->isVisible() && choice->width() > 0 && choice->opacity() == 1.0);
    if (!shotName.isEmpty())
        shot(shotName);
    click(choice);
    if (QTest::currentTestFailed())
        return;
    // The menu closes with a transition too, and until it has gone a click
    // lands on it instead of on what it covers (a dialog the entry opened, a
    // button under it). An entry that opens a sub-menu leaves it open.
    QObject* owner = choice->property("menu").value<QObject*>();
    if (owner && !choice->property("subMenu").value<QObject*>())
        QTRY_VERIFY2(!owner->property("visible").toBool(), qPrintable(menu + QStringLiteral(" stays open")));
}

void ProgramUnderTest::dismissMenu()
{
    const QPoint onStatusBar(window_->width() / 2, window_->height() - 4);
    QTest::mouseClick(window_, Qt::LeftButton, Qt::NoModifier, onStatusBar);
}

void ProgramUnderTest::typeInto(QQuickItem* field, const QString& text, bool pressReturn)
{
    QVERIFY(field);
    click(field);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(field->hasActiveFocus());
    typeKeys_(field->window(), text, pressReturn);
}

void ProgramUnderTest::retype(const QString& text, bool pressReturn)
{
    typeKeys_(window_, text, pressReturn);
}

void ProgramUnderTest::typeKeys_(QQuickWindow* on, const QString& text, bool pressReturn)
{
    QTest::keyClick(on, Qt::Key_A, Qt::ControlModifier);
    typeText(on, text);
    if (pressReturn)
        QTest::keyClick(on, Qt::Key_Return);
}

void ProgramUnderTest::slice(int timeoutMs)
{
    click(item(QStringLiteral("sliceButton")));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->uiMode, QString("preview"), timeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(SlicerJob::getInstance()->sliceDataValid, timeoutMs);
}

bool ProgramUnderTest::startAndSlice(const QStringList& files)
{
    if (!start(files))
        return false;
    const auto shown = [this](const char* name) {
        QQuickItem* found = item(QLatin1String(name));
        return found && found->isVisible();
    };
    if (!QTest::qWaitFor([&] { return shown("sliceButton"); }, kWindowWaitMs))
        return false;
    // The button shows before the plate has settled its first layout (a
    // job) and the models have dropped onto it.
    const WindowOpPara* view = WindowOpPara::getInstance();
    if (!waitIdle() || !QTest::qWaitFor([view] { return view->motionOffset.z() == 0.0f; }, kWindowWaitMs) || !frames(1))
        return false;
    slice();
    if (QTest::currentTestFailed() || !waitIdle())
        return false;
    return QTest::qWaitFor([&] { return shown("layerPreview"); }, kWindowWaitMs);
}

void ProgramUnderTest::answerFileDialogWith(const QString& path, const QString& filter)
{
    MyFileDialog::getInstance()->dialogRunner = [path, filter](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{{path}, filter};
    };
}

bool ProgramUnderTest::backOnPlate()
{
    if (!waitProgressGone())
        return false;
    if (WindowOpPara::getInstance()->uiMode == QLatin1String("preview"))
        click(item(QStringLiteral("backButton")));
    return !QTest::currentTestFailed()
           && QTest::qWaitFor([] { return WindowOpPara::getInstance()->uiMode == QLatin1String("model"); },
                              kWindowWaitMs);
}

bool ProgramUnderTest::writeSliceFileOfPlate(const QString& path)
{
    slice();
    answerFileDialogWith(path, QStringLiteral("Zip image(*.zip)"));
    click(item(QStringLiteral("exportButton")));
    return !QTest::currentTestFailed()
           && QTest::qWaitFor([&path] { return QFileInfo(path).size() > 0; }, kPatientWaitMs)
           && waitIdle(kPatientWaitMs) && backOnPlate();
}

void ProgramUnderTest::answerFileDialogWithFiles(const QStringList& paths)
{
    MyFileDialog::getInstance()->dialogRunner = [paths](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{paths, QString()};
    };
}

void ProgramUnderTest::answerMessageBox(const QString& text, const QString& button)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible() && box->getMessage() == text);
    auto* boxWindow = window_->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow);
    QVERIFY(QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
    click(findInTree(boxWindow->contentItem(), button));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(!box->getVisible());
}

bool ProgramUnderTest::dropFiles(const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QQuickWindow* shown = window();
    const QPoint at(shown->width() / 2, shown->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown, &enter);
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(shown, &drop);
    return true;
}

QPoint ProgramUnderTest::project(const QVector3D& scenePoint) const
{
    const QVector3D ndc = WindowOpPara::getInstance()->viewProjectionMatrix.map(scenePoint);
    const double x = (ndc.x() + 1) / 2 * window_->width();
    const double y = (1 - ndc.y()) / 2 * window_->height();
    return QPoint(int(x), int(y));
}

QImage ProgramUnderTest::shot(const QString& name, QQuickWindow* of) const
{
    const QImage image = (of ? of : window_)->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

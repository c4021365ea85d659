#pragma once

#include "common/IsolatedHome.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

#include "common/PatientWaits.h"

// Every wait of a window test, the QTRY_* macros' and the hover waits'.
constexpr int kWindowWaitMs = kPatientWaitMs;

class ProgramStart;
class QQuickItem;
class QQuickWindow;
class QVector3D;

// The whole program as a user starts it, for the tests that drive its
// window: a home of its own, the files of its command line, the window shown
// at a fixed size, and the steps a user takes with mouse and keys.
//
// The steps record a failed check the way a test's own helper does (the test
// goes on and fails); the waits and start-up answer whether they got there,
// for the test to verify.
class ProgramUnderTest
{
public:
    // What a click needs of its item before it lands.
    enum Readiness : unsigned {
        NoCheck = 0,
        Visible = 1,
        HasWidth = 2,
        Enabled = 4,
        Opaque = 8, // fully faded in
        // Waits (with the patient bound) for the above instead of requiring them at once.
        WaitFor = 16,
    };
    static constexpr unsigned kShownSoon = Visible | HasWidth | WaitFor;

    explicit ProgramUnderTest(unsigned clickReadiness = kShownSoon);
    // For a home that had to exist earlier, before the application object.
    ProgramUnderTest(const IsolatedHome& home, unsigned clickReadiness);
    ~ProgramUnderTest();

    const IsolatedHome& home() const { return *home_; }
    QString homePath(const QString& name) const { return home_->filePath(name); }

    static const QSize kWindowSize;
    // Both steps of start-up at once.
    bool start(const QStringList& files = {}, const QSize& size = kWindowSize);
    // Starts the program with files on its command line; the window stays hidden.
    bool launch(const QStringList& files = {});
    bool showWindow(const QSize& size = kWindowSize);
    void shutdown();

    ProgramStart* programStart() const { return program_.get(); }
    QQuickWindow* window() const { return window_; }

    // Until no job runs or waits and the window has taken in what the
    // finished ones reported.
    static bool waitIdle(int timeoutMs = kWindowWaitMs);
    // Until the program is idle and its progress, and the busy mask over
    // the window with it, is gone: what a user waits for before the next
    // click after running work.
    bool waitProgressGone(int timeoutMs = kWindowWaitMs) const;
    // Until the plate holds count models.
    bool waitForModels(int count, int timeoutMs = kWindowWaitMs) const;
    // The models the plate shows: those of the scene not marked deleted.
    static int liveModels();
    // Whether one of them was opened from a file of that name.
    static bool hasLiveModelFrom(const QString& fileName);
    bool frames(int count);
    // Until the given window (the main one when null) has drawn count new frames.
    static bool framesOf(QQuickWindow* window, int count);
    // Until the camera's animations (a view preset, a turn, the centring on
    // a model) have ended and the window has drawn the pose they left. An
    // animation steps once a frame at most, and on a loaded machine a frame
    // may take the better part of a second.
    bool waitViewAtRest(int timeoutMs = kWindowWaitMs);

    // By object name: among the window's objects, then among the items of
    // its scene (a Repeater's or a list's items have a visual parent only).
    QQuickItem* item(const QString& name) const;
    // By object name, in the window's scene only, in the order of the
    // visual tree.
    QQuickItem* sceneItem(const QString& name) const;
    // Any object of the window by name, for what is not an item (a Popup).
    QObject* object(const QString& name) const;
    static QQuickItem* findInTree(QQuickItem* root, const QString& name);
    // The text input of a named field.
    QQuickItem* input(const QString& fieldName) const;

    // A left click on the item's centre, in the item's own window.
    void click(QQuickItem* item);
    // Moves the mouse to where() until picked() holds after a drawn frame and
    // returns where the mouse was then, or (-1, -1) when it never held. Each
    // try asks where() again (the view's layout may still settle under load)
    // and moves by a pixel to and fro, as a move to the same spot is not
    // delivered.
    QPoint hoverUntil(const std::function<QPoint()>& where, const std::function<bool()>& picked,
                      int timeoutMs = kWindowWaitMs);
    // Until the view's hover pick (and the support editor's handling of
    // it) has been done at the window point the mouse moved to. A pick
    // waits for a frame, which on a loaded machine took more than 20 s.
    bool waitHoverPickAt(const QPoint& at, int timeoutMs = kWindowWaitMs);
    // Opens a menu and, once the entry has faded in, chooses it; a shot name
    // takes a screenshot of the open menu first.
    void chooseFromMenu(const QString& menu, const QString& entry, const QString& shotName = QString());
    // Closes the open menu with a click beside it, on the middle of the
    // status bar where nothing takes the click. Escape reaches a menu only
    // through the active window, and of the tests that share a display only
    // one can have it.
    void dismissMenu();
    // Clicks the field, selects its whole text and types text over it.
    void typeInto(QQuickItem* field, const QString& text, bool pressReturn = true);
    // Types over the whole text of the field that has the keys.
    void retype(const QString& text, bool pressReturn = true);
    // Types text key by key into a window or widget. Beyond ASCII there is
    // no key to name, so the key carries the text.
    template <typename Target>
    static void typeText(Target* on, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(on, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, on, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Slices the plate with the slice button and waits for its preview.
    void slice(int timeoutMs = kWindowWaitMs);
    // Starts the program on files, slices them once the slice button shows
    // and waits until the layer preview is up.
    bool startAndSlice(const QStringList& files);
    // Once the progress is gone, leaves the layer preview, if it shows, with
    // Back; true when the plate shows.
    bool backOnPlate();
    // Slices the plate, exports the slice as a zip file at path and goes
    // back to the plate; true when the file is written and the plate shows.
    bool writeSliceFileOfPlate(const QString& path);

    // The next file dialogs answer with path.
    static void answerFileDialogWith(const QString& path, const QString& filter = QString());
    // The next file dialogs answer with several files picked at once.
    static void answerFileDialogWithFiles(const QStringList& paths);
    // Waits for the message box to show text and clicks one of its buttons.
    void answerMessageBox(const QString& text, const QString& button);

    // Enters, moves over and drops the files on the middle of the view, as a
    // drag from the file manager does; false when the view refuses the drag.
    bool dropFiles(const QStringList& paths);
    // Window coordinates (logical pixels, y down) of a scene point.
    QPoint project(const QVector3D& scenePoint) const;
    // A screenshot of the main window (or of another), kept under name when
    // VOLMIRAX_TEST_SNAPSHOT_DIR names a folder.
    QImage shot(const QString& name, QQuickWindow* of = nullptr) const;

private:
    static bool viewHoldsInput_();
    static void typeKeys_(QQuickWindow* on, const QString& text, bool pressReturn);

    std::unique_ptr<IsolatedHome> ownHome_;
    const IsolatedHome* home_;
    unsigned clickReadiness_;
    std::unique_ptr<ProgramStart> program_;
    QQuickWindow* window_ = nullptr;
};

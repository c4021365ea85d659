// The keys of the 3D view: layer stepping, zoom, view presets, the edit
// shortcuts and the held flags that steer the render pass.
#include "view/MainWindow.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <cmath>

#include "core/HoleMarkerPort.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "io/MyFileDialog.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "slicer/ToolDialogsPort.h"
#include "support/SupportPara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace {

// Both conditions count: while the support editor is on, the open, save and duplicate shortcuts
// stay off even if uiMode still says "model". The callers consume the key either way.
bool modelUi()
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    return view->uiMode == QLatin1String("model") && !view->isSupportMode;
}

// Ctrl+1, 2 and 3 pick the support weight presets.
QString supportWeightPreset(int key)
{
    // The default stands for Key_3, since handleKey_ asks only for 1, 2 and 3. Another digit added
    // there would also yield "heavy" until it gets its own case here.
    switch (key) {
    case Qt::Key_1:
        return QStringLiteral("light");
    case Qt::Key_2:
        return QStringLiteral("middle");
    default:
        return QStringLiteral("heavy");
    }
}

// The keys that flip a switch: Space pauses or resumes the layer animation,
// Ctrl+A chooses every model or none.
bool flipsASwitch(const QKeyEvent* event)
{
    // Plain A is left out on purpose of the test: in support mode it sets the "add" state, and
    // setting that again flips nothing back.
    return event->key() == Qt::Key_Space ||
           (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier));
}

} // namespace

// Qt calls this for the focused item, and pressKey calls it directly with an event of its own. A
// key the tables refuse goes to the base class, which ignores it so that a parent item can have
// it.
void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (handleKey_(event))
        event->accept();
    else
        QQuickItem::keyPressEvent(event);
}

// True means the key is consumed, not that something happened: D outside support mode does nothing
// and still does not reach a parent item.
bool MainWindow::handleKey_(QKeyEvent* event)
{
    // A key held down repeats its press: the switch flips once, not back
    // and forth for as long as the key is down.
    if (event->isAutoRepeat() && flipsASwitch(event))
        return true;
    WindowOpPara* view = WindowOpPara::getInstance();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (event->key()) {
    case Qt::Key_Space:
        view->toggleLayerViewAnimation();
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_Underscore: {
        // One zoom step, as a wheel notch a quarter long at the view's corner.
        const bool in = event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal;
        // The angle delta is 30 where a usual wheel notch is 120. The modifiers travel along, so a
        // plus typed with Shift arrives as a wheel turn with Shift held.
        QWheelEvent step(QPointF(0, 0), QPointF(0, 0), QPoint(), QPoint(0, in ? 30 : -30), Qt::MiddleButton,
                         modifiers, Qt::NoScrollPhase, false);
        wheelEvent(&step);
        return true;
    }
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
        if (ctrl)
            SupportPara::getInstance()->set_supportWeight(supportWeightPreset(event->key()));
        return true;
    case Qt::Key_Return:
        // Ctrl is asked first, so Ctrl+Shift+Return runs "down". Return alone is consumed without
        // effect.
        if (ctrl)
            view->startLayerViewAnimotion(QStringLiteral("down"), 1);
        else if (shift)
            view->startLayerViewAnimotion(QStringLiteral("up"), 1);
        return true;
    case Qt::Key_Escape:
        handleEscape_();
        return true;
    case Qt::Key_Delete:
        handleDelete_();
        return true;
    case Qt::Key_Shift:
        // Written without the render mutex: the passes read the copy in heldKeys, which
        // copyGuiInputs_ takes at the synchronisation while the GUI thread waits.
        view->shiftHeld = true;
        return true;
    case Qt::Key_Control:
        // Flag and speed change under one lock, so a frame, which holds the same mutex in paint,
        // cannot see one without the other. The release of Ctrl undoes both.
        underRenderLock_([view] {
            view->ctrlHeld = true;
            view->rotateSpeed = 0.15f;
        });
        return true;
    case Qt::Key_Alt:
        view->altHeld = true;
        return true;
    default:
        break;
    }
    // The two tables share no key, so their order is free. Only a key unknown to both yields
    // false.
    return handleArrowKey_(event) || handleLetterKey_(event);
}

bool MainWindow::handleLetterKey_(QKeyEvent* event)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool alt = modifiers & Qt::AltModifier;
    ToolsProxy* tools = ToolsProxy::getInstance();
    switch (event->key()) {
    case Qt::Key_A:
        // The two meanings exclude each other: Ctrl+A in support mode and plain A outside it do
        // nothing.
        if (!view->isSupportMode && ctrl) {
            LoadedFileListModel* list = LoadedFileListModel::getInstance();
            list->setSelectAll(!list->bSelectAll);
        } else if (view->isSupportMode && !ctrl) {
            SupportSetPort::instance()->switchEditorState(QStringLiteral("add"));
        }
        return true;
    case Qt::Key_D:
        if (view->isSupportMode)
            SupportSetPort::instance()->switchEditorState(QStringLiteral("delete"));
        return true;
    case Qt::Key_E:
        if (view->isSupportMode)
            SupportSetPort::instance()->switchEditorState(QStringLiteral("edit"));
        return true;
    case Qt::Key_F:
        return true;
    case Qt::Key_H:
        // Shift+H moves the camera once and leaves hHeld alone. Without Shift the flag stays set
        // until keyReleaseEvent clears it.
        if (shift) {
            view->setViewAxis(QStringLiteral("home"), true);
        } else {
            view->hHeld = true;
            emit view->updateRequestSig();
        }
        return true;
    case Qt::Key_O:
        // Shift counts only if the first test fails: Ctrl+Shift+O opens the file dialog on the
        // model page, but elsewhere it turns perspective on.
        if (ctrl && modelUi()) {
            MyFileDialog::getInstance()->show(QStringLiteral("load_mesh"));
        } else if (shift) {
            // The lock ends with this statement, before the signal goes out, so a slot connected
            // directly does not run under the render mutex.
            underRenderLock_([view] { view->perspectiveFlag = true; });
            emit view->updateRequestSig();
            emit view->updateRequestSig();
        }
        return true;
    case Qt::Key_P:
        if (shift) {
            underRenderLock_([view] { view->perspectiveFlag = false; });
            emit view->updateRequestSig();
            emit view->updateRequestSig();
        }
        return true;
    case Qt::Key_R:
        view->rHeld = true;
        return true;
    case Qt::Key_S:
        // Shift is asked before Alt, so Ctrl+Shift+Alt+S is "save_as". The context menu's two save
        // entries also arrive here, through pressKey, and depend on these combinations.
        if (ctrl && modelUi()) {
            if (shift)
                MyFileDialog::getInstance()->show(QStringLiteral("save_as"));
            else if (alt)
                showToolPanel_(QStringLiteral("scale"));
            else
                MyFileDialog::getInstance()->show(QStringLiteral("save_proj"));
        }
        return true;
    case Qt::Key_T:
        // The developer's test hook lies in the shell.
        return true;
    case Qt::Key_U:
        view->uHeld = true;
        emit view->updateRequestSig();
        return true;
    case Qt::Key_V:
        if (ctrl && modelUi())
            CurrentModelPara::getInstance()->duplicateCurrentModel(1, false, {});
        return true;
    case Qt::Key_W:
        view->wHeld = true;
        emit view->updateRequestSig();
        return true;
    case Qt::Key_Y:
        // pressHistoryKey makes the same call for the window's shortcut without passing through
        // this table, so a change to undo or redo belongs in both places.
        if (ctrl)
            tools->redoOperation();
        return true;
    case Qt::Key_Z:
        if (ctrl)
            tools->undoOperation();
        return true;
    default:
        return false;
    }
}

bool MainWindow::handleArrowKey_(QKeyEvent* event)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // The step grows with the distance: 1 unit at 370, 2 at 740, half a unit at 185. The absolute
    // value keeps a negative distance from reversing the arrows.
    const float step = std::abs(view->viewDistance) / 370.0f;
    auto pan = [view](float dx, float dy) {
        underRenderLock_([view, dx, dy] {
            view->panX += dx;
            view->panY += dy;
        });
        emit view->updateRequestSig();
    };
    switch (event->key()) {
    case Qt::Key_Left:
        if (ctrl)
            pan(-step, 0);
        return true;
    case Qt::Key_Right:
        if (ctrl)
            pan(step, 0);
        return true;
    case Qt::Key_Up:
        // With Ctrl the arrow pans; otherwise it steps the layers, and the other modifiers go
        // along as an int for stepLayerUp to interpret.
        if (ctrl)
            pan(0, step);
        else
            view->stepLayerUp(int(event->modifiers()));
        return true;
    case Qt::Key_Down:
        if (ctrl)
            pan(0, -step);
        else
            view->stepLayerDown(int(event->modifiers()));
        return true;
    default:
        return false;
    }
}

// Escape does not ask which mode is active: it ends hole placing, support editing and the layer
// animation in one go.
void MainWindow::handleEscape_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    HoleMarkerPort::instance()->clearDigHoldAppending();
    SupportSetPort::instance()->escapeEdit();
    view->startLayerViewAnimotion(QStringLiteral("stop"), -1);
    // While the auto orientation dialog is visible, Escape leaves the lay-on-face state as it is.
    if (!ToolDialogsPort::instance()->getDialogAutoOrientationVisible())
        setLayOnFace_(false);
    emit view->updateRequestSig();
}

void MainWindow::handleDelete_()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // In support mode Delete concerns the marked supports only; the return keeps it from reaching
    // the models below.
    if (view->isSupportMode) {
        SupportSetPort::instance()->deleteMarkedSupports();
        return;
    }
    if (view->isSlicerFlag)
        return;
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    const Model* current = view->currentModel;
    // An unselected current model is deleted alone: with two models selected and a third one
    // current, only the third goes. If the current model is itself selected, or there is none, the
    // selection goes.
    if (!current || current->_m_selected)
        list->doOperation(QStringLiteral("deleteSelectedFile"));
    else
        list->deleteModelbyUniqueName(current->_m_displayName);
}

// Counterpart of the held flags set in handleKey_ and handleLetterKey_: a new flag needs its reset
// here, or it stays on after the key is up. Modifiers are not looked at, so H clears its flag even
// if Shift went down meanwhile.
void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    switch (event->key()) {
    case Qt::Key_H:
        view->hHeld = false;
        emit view->updateRequestSig();
        break;
    case Qt::Key_R:
        view->rHeld = false;
        break;
    case Qt::Key_U:
        view->uHeld = false;
        update();
        break;
    case Qt::Key_W:
        view->wHeld = false;
        emit view->updateRequestSig();
        break;
    case Qt::Key_Shift:
        view->shiftHeld = false;
        break;
    case Qt::Key_Alt:
        view->altHeld = false;
        break;
    case Qt::Key_Control:
        // The speed returns to the fixed 1.0, not to an earlier value, so a different normal speed
        // would have to be changed here too.
        underRenderLock_([view] {
            view->ctrlHeld = false;
            view->rotateSpeed = 1.0f;
        });
        break;
    default:
        break;
    }
}

// The actions of the view's context menu, as slots of the item.
#include "view/MainWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "tools/ToolsProxy.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

namespace {

// The model under the pointer as the render pass last handed it over.
Model* hoveredModel()
{
    const HoverAnswer& hover = WindowOpPara::getInstance()->hover;
    return hover.hovered && hover.modelSerial != 0 ? ModelSet::getInstance()->getModelBySerial(hover.modelSerial)
                                                   : nullptr;
}

void setDisplaySwitches(bool wireframeOnly, bool triangleEdges)
{
    RenderViewState* state = RenderViewState::getInstance();
    state->wireframeOnly = wireframeOnly;
    state->triangleEdges = triangleEdges;
}

// A modal window (the message box, a file dialog) waits for its answer. The
// window's shortcuts answer in every window of the program, so they would
// undo, save or open behind the question.
bool answerAwaited()
{
    return QGuiApplication::modalWindow() != nullptr;
}

} // namespace

void MainWindow::endTypingInField_()
{
    // The keys may come from any of the program's windows; without a window
    // that has the keyboard they came to this one.
    QObject* focused = QGuiApplication::focusObject();
    if (!focused && window())
        focused = window()->activeFocusItem();
    auto* typing = qobject_cast<QQuickItem*>(focused);
    if (typing && (typing->inherits("QQuickTextInput") || typing->inherits("QQuickTextEdit")))
        typing->setFocus(false);
}

// A file key saves or opens what the user sees, also a value still being
// typed. The key comes as a shortcut, ahead of the window's own input: it
// waits behind a click still waiting for its pick, and the typing after it.
void MainWindow::pressKey(int key, int modifiers)
{
    if (answerAwaited())
        return;
    pendingPresses_.runInOrder([this, key, modifiers] {
        endTypingInField_();
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        keyPressEvent(&press);
    });
}

// The history keys come as shortcuts as well: a click on a model and then
// Ctrl+Z takes back what was done before the click, with the click's
// selection made first. Unlike a file key this leaves a field alone: what is
// typed there is not in the history.
void MainWindow::pressHistoryKey(bool redo)
{
    if (answerAwaited())
        return;
    pendingPresses_.runInOrder([redo] {
        ToolsProxy* tools = ToolsProxy::getInstance();
        if (redo)
            tools->redoOperation();
        else
            tools->undoOperation();
    });
}

// Through the key table: Ctrl+S saves the project, with Shift as a new file.
void MainWindow::sendSaveShortcut_(Qt::KeyboardModifiers modifiers)
{
    MyFileDialog::getInstance()->saveSelectedOnly = true;
    pressKey(Qt::Key_S, int(modifiers));
}

void MainWindow::rightMenuSaveSlot()
{
    sendSaveShortcut_(Qt::ControlModifier);
}

void MainWindow::rightMenuSaveAsSlot()
{
    sendSaveShortcut_(Qt::ControlModifier | Qt::ShiftModifier);
}

void MainWindow::rightMenuSelModelSlot()
{
    if (Model* model = hoveredModel())
        LoadedFileListModel::getInstance()->selectModel(model, true);
}

void MainWindow::rightMenuUnSelModelSlot()
{
    if (Model* model = hoveredModel())
        LoadedFileListModel::getInstance()->selectModel(model, false);
}

void MainWindow::rightMenuReverseSlot()
{
    LoadedFileListModel::getInstance()->doOperation(QStringLiteral("reverseSelect"));
}

void MainWindow::rightMenuDelModelSlot()
{
    LoadedFileListModel::getInstance()->deleteSelectedModel(false);
}

void MainWindow::rightMenuCopyPasteSlot()
{
    CurrentModelPara::getInstance()->duplicateCurrentModel(1, true, {});
}

void MainWindow::hideModelsBySelection_(bool sameAsHovered)
{
    const Model* hovered = hoveredModel();
    if (!hovered)
        return;
    const bool selected = hovered->_m_selected;
    const std::vector<Model*> scene = ModelSet::getInstance()->models();
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    // The scene still lists a deleted model until a frame frees it (later
    // while a job holds the scene), so its index is not the model's row.
    for (const Model* model : scene) {
        if (!model->_m_deleted && (model->_m_selected == selected) == sameAsHovered)
            list->setModelVisible(list->rowOfModel(model), false);
    }
}

void MainWindow::rightMenuHideSlot()
{
    hideModelsBySelection_(true);
}

void MainWindow::rightMenuHideOtherSlot()
{
    hideModelsBySelection_(false);
}

void MainWindow::rightMenuShowAllSlot()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    for (int row = 0; row < list->rowCount(); ++row)
        list->setModelVisible(row, true);
}

void MainWindow::rightMenuShowEntitySlot()
{
    underRenderLock_([] { setDisplaySwitches(false, false); });
    WindowOpPara::getInstance()->setViewMode(QStringLiteral("normal"));
}

void MainWindow::rightMenuShowPerspeSlot()
{
    underRenderLock_([] { setDisplaySwitches(false, false); });
    WindowOpPara::getInstance()->setViewMode(QStringLiteral("x_ray"));
}

void MainWindow::rightMenuShowTriangleSlot()
{
    WindowOpPara::getInstance()->setViewMode(QStringLiteral("normal"));
    underRenderLock_([] { setDisplaySwitches(false, true); });
}

void MainWindow::rightMenuShowWireSlot()
{
    WindowOpPara::getInstance()->setViewMode(QStringLiteral("normal"));
    underRenderLock_([] { setDisplaySwitches(true, true); });
}

void MainWindow::rightMenuMoveSlot()
{
    makeToolActive_(QStringLiteral("transform"));
}

void MainWindow::rightMenuRotateSlot()
{
    makeToolActive_(QStringLiteral("rotate"));
}

void MainWindow::rightMenuScaleSlot()
{
    makeToolActive_(QStringLiteral("scale"));
}

void MainWindow::rightMenuMirrorSlot()
{
    makeToolActive_(QStringLiteral("mirror"));
}

void MainWindow::rightMenuSelectAllSlot()
{
    LoadedFileListModel::getInstance()->setSelectAll(true);
}

void MainWindow::rightMenuUnSelectAllSlot()
{
    LoadedFileListModel::getInstance()->setSelectAll(false);
}

void MainWindow::rightMenuDelectAllSlot()
{
    LoadedFileListModel::getInstance()->deleteAllModels();
}

void MainWindow::rightMenuMainViewSlot()
{
    WindowOpPara::getInstance()->setViewAxis(QStringLiteral("home_"), true);
}

void MainWindow::rightMenuFrontViewSlot()
{
    WindowOpPara::getInstance()->setViewAxis(QStringLiteral("front_"), true);
}

void MainWindow::rightMenuRearViewSlot()
{
    WindowOpPara::getInstance()->setViewAxis(QStringLiteral("back_"), true);
}

void MainWindow::rightMenuLeftViewSlot()
{
    WindowOpPara::getInstance()->setViewAxis(QStringLiteral("left_"), true);
}

void MainWindow::rightMenuRightViewSlot()
{
    WindowOpPara::getInstance()->setViewAxis(QStringLiteral("right_"), true);
}

void MainWindow::rightMenuTopViewSlot()
{
    WindowOpPara::getInstance()->setViewAxis(QStringLiteral("top_"), true);
}

void MainWindow::rightMenuBottomViewSlot()
{
    WindowOpPara::getInstance()->setViewAxis(QStringLiteral("bottom_"), true);
}

void MainWindow::rightMenuLightPosSlot()
{
    QmlSignalProxy::getInstance()->setShowLightPosAdjustSwitch(true);
}

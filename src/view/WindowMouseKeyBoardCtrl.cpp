/*
 * Takes keyboard focus and moves the pointer when told the item is shown, then drops focus and
 * cursor shape when told it is hidden.
 */
#include "view/WindowMouseKeyBoardCtrl.h"

#include <QCursor>
#include <QQuickWindow>

WindowMouseKeyBoardCtrl::WindowMouseKeyBoardCtrl(QQuickItem* parent)
    : QQuickItem(parent)
{
}

void WindowMouseKeyBoardCtrl::setMode(int value)
{
    mode = value;
    emit mode_Notify();
}

void WindowMouseKeyBoardCtrl::visibleDealFun(bool visible)
{
    if (!window_)
        window_ = window();
    if (!visible) {
        setFocus(false);
        setCursor(Qt::ArrowCursor);
        return;
    }
    forceActiveFocus();
    setCursor(Qt::SizeAllCursor);
    if (!window_)
        return;
    // Both geometry and setPos use screen coordinates: top 100, height 800 and offset 40 give y
    // 520 in mode 1, 120 in mode 2.
    const QRect frame = window_->geometry();
    const int x = frame.x() + frame.width() / 2;
    if (mode == 1)
        QCursor::setPos(x, int(frame.y() + (frame.height() + verticalOffset) / 2));
    else if (mode == 2)
        QCursor::setPos(x, int(frame.y() + verticalOffset / 2));
}

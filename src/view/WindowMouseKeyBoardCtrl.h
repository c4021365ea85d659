#pragma once

#include <QQuickItem>

class QQuickWindow;

// Captures the mouse pointer for keyboard and mouse view control: takes the
// focus, shows the four-way move cursor and puts the pointer at a fixed
// place of the window (mode 1 its centre, mode 2 the middle of its top
// edge). Only a QML file that makes one uses it.
class WindowMouseKeyBoardCtrl : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int mode READ getMode WRITE setMode NOTIFY mode_Notify)
public:
    explicit WindowMouseKeyBoardCtrl(QQuickItem* parent = nullptr);

    int getMode() const { return mode; }
    void setMode(int value);

    Q_INVOKABLE void visibleDealFun(bool visible);

    int mode = 0;
    // Added to the window height in mode 1, used alone in mode 2; whoever
    // creates the item may set it (a title bar's height, say).
    float verticalOffset = 0.0f;

signals:
    void mode_Notify();

private:
    QQuickWindow* window_ = nullptr;
};

#pragma once

#include <QObject>

// Visibility of the tool dialogs shown over the main window. One per process.
class DialogManage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dialogAutoOrientationVisible READ getDialogAutoOrientationVisible
                   WRITE setDialogAutoOrientationVisible NOTIFY dialogAutoOrientationVisible_Notify)
public:
    static DialogManage* getInstance();

    bool getDialogAutoOrientationVisible() const { return dialogAutoOrientationVisible; }
    void setDialogAutoOrientationVisible(bool visible);

    bool dialogAutoOrientationVisible = false;

signals:
    void dialogAutoOrientationVisible_Notify();

private:
    DialogManage() = default;
};

#pragma once

#include <QObject>

#include "slicer/ToolDialogsPort.h"

// Visibility of the tool dialogs shown over the main window. One per process.
class DialogManage : public QObject, public ToolDialogsPort
{
    Q_OBJECT
    Q_PROPERTY(bool dialogAutoOrientationVisible READ getDialogAutoOrientationVisible
                   WRITE setDialogAutoOrientationVisible NOTIFY dialogAutoOrientationVisible_Notify)
    Q_PROPERTY(bool islandInfoDialogVisible READ getIslandInfoDialogVisible WRITE setIslandInfoDialogVisible
                   NOTIFY islandInfoDialogVisible_Notify)
    Q_PROPERTY(bool dialogSlicerOptionVisible READ getDialogSlicerOptionVisible WRITE setDialogSlicerOptionVisible
                   NOTIFY dialogSlicerOptionVisible_Notify)
public:
    static DialogManage* getInstance();

    bool getDialogAutoOrientationVisible() const override { return dialogAutoOrientationVisible; }
    void setDialogAutoOrientationVisible(bool visible);

    bool getIslandInfoDialogVisible() const { return islandInfoDialogVisible; }
    void setIslandInfoDialogVisible(bool visible) override;

    bool getDialogSlicerOptionVisible() const { return dialogSlicerOptionVisible; }
    void setDialogSlicerOptionVisible(bool visible) override;

    bool dialogAutoOrientationVisible = false;
    bool islandInfoDialogVisible = false;
    bool dialogSlicerOptionVisible = false;

signals:
    void dialogAutoOrientationVisible_Notify();
    void islandInfoDialogVisible_Notify();
    void dialogSlicerOptionVisible_Notify();

private:
    DialogManage() = default;
};

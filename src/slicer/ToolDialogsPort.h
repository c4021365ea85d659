#pragma once

// The tool dialogs over the main window that the island run and the operations
// open or read. The dialog facade (DialogManage) implements it and is installed
// at start-up; until then no dialog is shown.
class ToolDialogsPort
{
public:
    static ToolDialogsPort* instance();
    static void install(ToolDialogsPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(ToolDialogsPort* (*maker)());

    virtual ~ToolDialogsPort();

    virtual void setIslandInfoDialogVisible(bool visible);
    // The slicer options panel.
    virtual void setDialogSlicerOptionVisible(bool visible);
    virtual bool getDialogAutoOrientationVisible() const { return false; }
    // The cut dialog is open; the plane it cuts with (axis 0 x, 1 y, 2 z,
    // 3 or more none) and the plane's coordinate.
    virtual bool getDialogCutVisible() const { return false; }
    virtual int getCutAxis() const { return 3; }
    virtual float getCutValue() const { return 0.0f; }
};

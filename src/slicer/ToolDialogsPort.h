#pragma once

// The tool dialogs over the main window that the layers below it open or
// read: the island run, the operations, the view state and the render pass.
// The dialog facade (DialogManage) implements it and is installed at start-up;
// until then no dialog is shown and every flag reads as at start.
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
    // The screenshot tool closes its own dialog before it grabs the view.
    virtual void setDialogScreenShotVisible(bool visible);

    virtual bool getDialogAutoOrientationVisible() const { return false; }
    // While the multi-profile dialog is open, models keep the colours it gave them.
    virtual bool getDialogMultiProfileSliceVisible() const { return false; }
    // The cut plane is drawn while the cut dialog is open.
    virtual bool getDialogCutVisible() const { return false; }
    // Axis (0 x, 1 y, 2 z; 3 and above: none) and offset of the cut plane.
    virtual float getCutFaceAxis() const { return 0.0f; }
    virtual float getCutFaceValue() const { return 0.0f; }
    // The add-tag dialog is open; its tags are raised (true) or engraved.
    virtual bool getDialogAddTagVisible() const { return false; }
    virtual bool getAddTagConvexFlag() const { return true; }
};

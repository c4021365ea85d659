#pragma once

// The render mutex as the GUI thread holds it around a change of what the
// frames draw, such as a model's placement. The view's press, release and
// drag handlers hold it for their event and reach the same changes through
// the tools that the panels, menus and keys reach without it; the mutex is
// not recursive, so the handlers hold it through this class too, and a
// change made inside them does not take it a second time.
class GuiRenderLock
{
public:
    GuiRenderLock();
    ~GuiRenderLock();
    GuiRenderLock(const GuiRenderLock&) = delete;
    GuiRenderLock& operator=(const GuiRenderLock&) = delete;

private:
    // This one took the mutex (no GuiRenderLock around it on this thread did).
    bool took_ = false;
};

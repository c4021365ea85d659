#pragma once

class QObject;

// An object of the GUI thread that lives as long as the process. Calls that a
// job hands to the GUI thread are posted to it rather than to the application
// object: a job may still be posting while the application object is being
// destroyed, and a post to it then reads freed memory.
class GuiThreadAnchor
{
public:
    // Null until the first application object was made.
    static QObject* get();
};

#pragma once

// The update check's dialog as the command containers reach it. The web
// services implement it and are installed at start-up; until then the
// command changes nothing.
class UpdateDialogPort
{
public:
    static UpdateDialogPort* instance();
    static void install(UpdateDialogPort* port);

    virtual ~UpdateDialogPort();

    // Shows the dialog when hidden and hides it when shown.
    virtual void toggleUpdateDialog() {}
};

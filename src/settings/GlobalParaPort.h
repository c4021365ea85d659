#pragma once

#include <QObject>
#include <QString>

#include "settings/GlobalParaValues.h"

// The program-wide settings that the layers below the window read, with the
// signals they listen to. The values and their getters come from
// GlobalPara.table (GlobalParaValues). The settings facade (GlobalPara)
// derives from it, fills the values from the global settings and is
// installed at start-up; until then the table's defaults hold.
class GlobalParaPort : public QObject, public GlobalParaValues
{
    Q_OBJECT
public:
    static GlobalParaPort* instance();
    static void install(GlobalParaPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(GlobalParaPort* (*maker)());

    ~GlobalParaPort() override;

    // The project changed since the last automatic backup.
    bool projectModified = false;

    // Reads the values again from the global settings; the inert port keeps
    // the table's defaults.
    virtual void updateUI() {}

signals:
    void graphicsQuality_Notify();
    // A new translation is installed: texts are to be translated again.
    void retranslateSig();
};

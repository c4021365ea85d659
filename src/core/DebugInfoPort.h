#pragma once

#include <QMutex>
#include <QString>
#include <QVector2D>

#include <vector>

// The developer's debug list as the 3D view and the geometry code reach it:
// whether the list is shown, the command chosen in it and the command typed
// in (texts of comma-separated primitives the view draws), and the
// polylines the sectioning code records. The debug list model
// (DebugInfoModel) derives from it and is installed at start-up; until then
// nothing is shown and recorded polylines are only kept.
class DebugInfoPort
{
public:
    static DebugInfoPort* instance();
    static void install(DebugInfoPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(DebugInfoPort* (*maker)());

    virtual ~DebugInfoPort();

    // Guards the texts and the polylines (the view reads them while drawing).
    QMutex mutex;
    bool uiVisible = false;
    QString selectedCommand;
    QString typedCommand;
    std::vector<std::vector<QVector2D>> polylines;
};

#pragma once

#include <QColor>
#include <QString>

// One row of the loaded-model list: a scene model by its unique name, with
// the colour, visibility and selection the list shows.
struct LoadedFileRow
{
    QString fileName;
    QColor modelColor;
    bool modelVisible = true;
    bool modelSelected = false;
};

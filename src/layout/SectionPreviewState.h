#pragma once

#include <QMutex>
#include <QVector>

// The scene-wide render record of the section preview: the view fetches it
// every frame. Only `ready` is written after creation, when a preview run
// has sectioned every model it took.
struct SectionPreviewState
{
    static SectionPreviewState* getInstance();

    QMutex mutex;
    QVector<float> lines;
    bool ready = false;
    float bounds[6] = {1e9f, 1e9f, 1e9f, 1e9f, 1e9f, 1e9f};
    signed char indices[3] = {-1, -1, -1};
    int index = -1;
    float further[2] = {1e9f, 1e9f};
};

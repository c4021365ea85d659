#pragma once

#include "jobs/Job.h"

#include <QSize>
#include <QVector>

// Island detection over the layers of the current preview. When the preview
// shows an opened slice file, the layers come from that file's loader through
// the two signals below, which the loader answers on the emitting thread.
class LonelyIsland : public Job
{
    Q_OBJECT
public:
    static LonelyIsland* getInstance();

signals:
    // One byte per pixel of the layer, width x height in rows.
    void getLayerImageSig(int layer, QVector<unsigned char>& layerData);
    void getLayerImageSizeSig(QSize& size);

private:
    LonelyIsland();
};

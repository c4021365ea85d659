#pragma once

#include <QObject>
#include <QVector>

class LonelyIsland;
class LonelyIslandTools;

// The pixel edits the user makes on the layers of the preview (erasing
// islands), bounded by the layer count of the last island run. GUI thread.
class PixelProcessSave : public QObject
{
    Q_OBJECT
public:
    static PixelProcessSave* getInstance();
    PixelProcessSave(LonelyIsland* island, LonelyIslandTools* tools, QObject* parent = nullptr);

    // A fresh run over `layers` layers: no layer marked, both flags off.
    void resetForRun(int layers);
    bool hasIslandLayer(int layer) const;
    // Erases the islands of a layer (-1: every layer) and takes the layer
    // off the island list.
    Q_INVOKABLE void setIslandPixel(int layer);

    QVector<char> layerMarks;
    int layerCount = 0;
    bool islandEdited = false;
    bool riskEdited = false;

private:
    LonelyIsland* island_;
    LonelyIslandTools* tools_;
    int thumbCounter_ = 0;
};

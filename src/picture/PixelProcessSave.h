#pragma once

#include <QImage>
#include <QObject>
#include <QVector>

#include <atomic>
#include <cstdint>
#include <vector>

#include "slicer/IslandPixelsPort.h"

class LonelyIsland;
class LonelyIslandTools;

// The pixel edits the user makes on the layers of the preview (erasing
// islands), bounded by the layer count of the last island run. GUI thread.
class PixelProcessSave : public QObject, public IslandPixelsPort
{
    Q_OBJECT
public:
    static PixelProcessSave* getInstance();
    // The singleton when the interface has made it, else null (any thread):
    // a job thread must not make it.
    static PixelProcessSave* existingInstance();
    PixelProcessSave(LonelyIsland* island, LonelyIslandTools* tools, QObject* parent = nullptr);

    // A fresh run over `layers` layers: no layer marked, both flags off.
    void resetForRun(int layers) override;
    bool hasIslandLayer(int layer) const override;
    // The preview toolbar became visible: no layer is marked any more.
    Q_INVOKABLE void clear();
    // Erases the islands of a layer (-1: every layer) and takes the layer
    // off the island list.
    Q_INVOKABLE void setIslandPixel(int layer);
    // The same, once the user has said yes to the question.
    Q_INVOKABLE void askToEraseIslands(int layer);
    // Writes the recorded pixel values of a layer (their low byte) into an
    // 8-bit width x height image stored with `flips` (0 mirror X, 1 mirror
    // Y, 2 both, in order). Nothing for a layer outside the run.
    void applyLayerPixels(int layer, uint8_t* image, int width, int height,
                          const std::vector<int>& flips) const override;

    // Draws the pixel edits of a layer into the image, later edits of a
    // pixel over earlier ones; nothing for a layer outside the run.
    void paintIslandPixels(int layer, QImage* image) const;

    QVector<char> layerMarks;
    int layerCount = 0;
    bool islandEdited = false;
    bool riskEdited = false;

private:
    bool hasIslandsToErase_(int layer) const;

    LonelyIsland* island_;
    LonelyIslandTools* tools_;
    static std::atomic<PixelProcessSave*> made_;
};

#pragma once

#include <QObject>
#include <QString>

class LonelyIslandTools;
class LayerPreviewPort;
class SlicerJob;

// Answers the layer view's preview requests from the result of a slicing
// job, as an opened slice file's reader does for its file, and holds the
// layer pattern that replaces the sliced layers while it is set. GUI thread.
class SlicerLayerPreview : public QObject
{
    Q_OBJECT
public:
    static SlicerLayerPreview* getInstance();
    SlicerLayerPreview(SlicerJob* job, LonelyIslandTools* islandTools, QObject* parent = nullptr);

    // Binds the view's five preview requests to this object, replacing any
    // earlier source.
    void connectPreviewRequests();
    // Paints layer i into the painter's image and asks it to repaint.
    void paintInto(LayerPreviewPort* painter, int layer);
    // The pattern counts only for the slicing run it was loaded for.
    bool patternActive() const;

public slots:
    void paintPreviewImage(float height, int& layer);
    void paintPreviewImageNr(int layer);
    void paintPreviewLayerCnt(int& count);
    void paintPreviewGetIndexHeight(int index, float& height);
    void paintPreviewGetHeightIndex(float height, int& layer);
    // Sets the pattern from a ".bmp", ".png" or ".txt" file; false clears it.
    bool loadLayerPattern(QString path);

private:
    SlicerJob* job_;
    LonelyIslandTools* islandTools_;
};

#pragma once

#include "io/MeshLoaderBase.h"

#include <QFile>
#include <QImage>
#include <QMutex>
#include <QVector2D>

#include <functional>
#include <vector>

class Model;
class QIODevice;
class SliceLayer;
struct SliceContour;

// svgx vector slice files of DLP printers: a short binary head with two
// preview pictures, then an SVG text with one group of filled paths per
// layer. Saving writes the current slice result; loading keeps the file
// open and answers the layer preview from it, re-reading a layer's text
// each time it is asked for.
class SvgxMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    using Polygon = std::vector<QVector2D>;
    using LayerSource = std::function<const SliceLayer*(int index)>;

    static constexpr int headSize = 28;

    // The printer values of the parameter block.
    struct Params
    {
        qint64 start = 0, end = 0;
        QString materialname;
        float layerheight = 0.0f;
        float volume = 0.0f;
        int layercount = 0;
        int attachlayer = 0;
        int buildinlayer = 0;
        float attachtime = 0.0f;
        float basetime = 0.0f;
        float x = 0.0f, y = 0.0f;
    };
    struct LayerEntry
    {
        qint64 start = 0, end = 0;
        int index = -1;
        float height = 0.0f;
    };

    static SvgxMesh* getInstance();

    [[nodiscard]] int load(const QString& path, Model* target) override;
    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int copy(const QString& path) override;

    void paintPreviewImage(float height, int& layer) override;
    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int index, float& height) override;
    void paintPreviewGetHeightIndex(float height, int& layer) override;

    // The SVG text of a slice result (head and previews excluded).
    [[nodiscard]] static bool writeSvg(QIODevice& out, const Params& values, int layerCount, const LayerSource& layers,
                         const std::function<bool(int layer)>& goOn);
    static QString pathLine(const std::vector<const SliceContour*>& group);
    // Outer outlines, each followed by the holes directly inside it.
    static std::vector<std::vector<const SliceContour*>> groupContours(const std::vector<SliceContour*>& contours);
    static double layerArea(const SliceLayer& layer);

    // Each gives the first value of the file that is no number, named;
    // empty when every value was one.
    static QString parseParams(QIODevice& device, Params& params);
    static QString parseLayerPaths(LayerEntry& layer, QIODevice& device, std::vector<Polygon>& out);

    // The layer's outlines drawn as lines on a machine-sized image: green for
    // positive, red for negative area, or all white when mono.
    QImage drawLayer(int layer, bool mono);

    Params params;
    QVector<LayerEntry> layers;

public slots:
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;
    void onUiModeChanged();

private:
    SvgxMesh();
    bool indexLayers_();
    // Closes the file and forgets its layers; the refusal naming why.
    int refuseLoad_(const QString& why);
    void fillPreviewSummary_(const QString& path) const;
    std::vector<Polygon> layerPolygons_(int layer);

    // Held by every user of the opened file: a load, the preview on the GUI
    // thread and island detection's pool threads.
    QMutex fileMutex;
    QFile file;
};

#pragma once

#include "formats/LockedSliceFileFormat.h"
#include "formats/SlcLayout.h"

#include <QImage>

#include <vector>

struct Box3f;

// SLC contour slice files (".slc"), and ".qdt" files made from them by the
// contourpack library, which open again for the preview. A save unites each sliced layer's sections into
// closed outlines; a load indexes the layer records, builds a wall mesh of
// the outlines for the 3D preview and keeps the file open to draw single
// layers on demand.
class SLCMesh : public LockedSliceFileFormat
{
    Q_OBJECT
public:
    static SLCMesh* getInstance();
    SLCMesh();

    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int load(const QString& path, Model* model) override;
    [[nodiscard]] int copy(const QString& path) override;

    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int index, float& height) override;
    void paintPreviewGetHeightIndex(float height, int& index) override;

    // 0 without layers; else the first layer whose z is not below height,
    // the last one when all are.
    int heightToLayerIndex(float height) const;

    // The producer of the printer in the built-in catalogue, else "Default".
    static QString producerOf(const QString& machineType);

    // Vertex counts above this end a layer when it is drawn.
    static constexpr int64_t maxDrawnVertices = 9999999;

public slots:
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;

private:
    int saveQdt_(const QString& path, const QString& slcPath, int layers, double layerHeight,
                 const QString& projectType);
    // The record at the file's position, in the layout the file was opened in.
    bool readLayerRecord_(float& z, std::vector<SlcLayout::Boundary>* boundaries, int64_t maxVertices = -1,
                          bool* boundariesCut = nullptr);
    void addWalls_(Model* model, const std::vector<SlcLayout::Boundary>& boundaries, float z) const;
    void fillSummary_(const QString& path, float topZ) const;
    // Draws the outlines of a layer; false when the layer is not in the
    // index. Green/red by orientation, or all white.
    bool drawLayer_(QImage& image, int layer, bool colourByOrientation);

    std::vector<SlcSamplingEntry> table_;
    std::vector<SlcLayerIndexEntry> index_;
    // The opened file holds contourpack's ".qdt" layout rather than SLC.
    bool qdt_ = false;
};

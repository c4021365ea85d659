#pragma once

#include "formats/LockedSliceFileFormat.h"

#include <cstdint>
#include <vector>

struct PrintSummary;

// Where one layer's data lies: for ".wow"/".fhd" layers the file offset and
// length of the image block; for parameter-style layers the offset and
// length of the image file's name in its line.
struct WowLayerIndexEntry
{
    int32_t offset = 0;
    int32_t size = 0;
};

// ".wow" and ".fhd" G-code slice files, and the read-only parameter style
// whose lines name one image file per layer. A load walks the text once,
// indexes the layers and builds the 3D preview; the file then stays open
// for the layer view and the island detection.
class WowMesh : public LockedSliceFileFormat
{
    Q_OBJECT
public:
    static WowMesh* getInstance();
    WowMesh();

    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int load(const QString& path, Model* model) override;
    [[nodiscard]] int copy(const QString& path) override;

    void paintPreviewImage(float height, int& layer) override;
    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int index, float& height) override;
    void paintPreviewGetHeightIndex(float height, int& index) override;

    // W x H bytes of 0 or 1, row after row, mirrored back to the slicer's
    // orientation; a PNG counts a pixel lit when its red is above 127.
    static std::vector<uint8_t> decodeLayerImage(const QByteArray& data, int width, int height, bool png);

    // What the last load read.
    int width() const { return width_; }
    int height() const { return height_; }
    float thickness() const { return thickness_; }
    bool parameterStyle() const { return parameterStyle_; }

public slots:
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;

private:
    struct LoadState;

    bool readHeaderLine_(const QString& line, LoadState& s);
    bool readParameterLine_(const QString& line, LoadState& s);
    void readLayerLine_(const QString& line, qint64 lineStart, LoadState& s);
    static void readPositioning_(const QString& line, LoadState& s);
    void readDataBlock_(LoadState& s);
    void addDecoded_(LoadState& s, std::vector<uint8_t> layer);
    void finishFaces_(LoadState& s);
    void fillSummary_(const QString& path, const LoadState& s) const;
    static void fillLayerMotions_(PrintSummary& m, const LoadState& s);
    bool setImageSize_(int width, int height, LoadState& s);
    // The stored bytes of a layer (the image file's for the parameter style).
    bool readStored_(int layer, QByteArray& data, bool& bits);
    // The layer as a picture in the slicer's orientation; null when absent.
    QImage layerPicture_(int layer);

    QString folder_;
    bool png_ = false;
    bool parameterStyle_ = false;
    int width_ = 0;
    int height_ = 0;
    float thickness_ = 0.1f;
    float time_ = 0.0f;
    QString liftLineSeen_;
    std::vector<WowLayerIndexEntry> index_;
};

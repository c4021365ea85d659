#pragma once

#include "formats/LockedSliceFileFormat.h"
#include "formats/LumorasLayout.h"

#include <QByteArray>

#include <vector>

class QIODevice;

// ".lumoras" slice files: a big-endian head of print values, a small
// preview picture and one run-coded 1-bit image per layer. Saving writes
// the slicing result (LumorasWriter); opening a file builds the 3D preview
// and keeps the file open for the layer view and the island detection.
class LumorasMesh : public LockedSliceFileFormat
{
    Q_OBJECT
public:
    static LumorasMesh* getInstance();
    LumorasMesh();

    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int load(const QString& path, Model* model) override;
    [[nodiscard]] int copy(const QString& path) override;

    void paintPreviewImage(float height, int& layer) override;
    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int index, float& height) override;
    void paintPreviewGetHeightIndex(float height, int& index) override;

    // Host order <-> file order, in place.
    static void swapHead(LumorasHead& head);
    static void swapLayerHead(LumorasLayerHead& head);
    // False on a short read or write.
    [[nodiscard]] static bool readHead(QIODevice& in, LumorasHead& head);
    [[nodiscard]] static bool writeHead(QIODevice& out, const LumorasHead& head);
    [[nodiscard]] static bool readLayerHead(QIODevice& in, LumorasLayerHead& head);
    [[nodiscard]] static bool writeLayerHead(QIODevice& out, const LumorasLayerHead& head);

    // What the last load read.
    const LumorasHead& head() const { return head_; }
    int width() const { return width_; }
    int height() const { return height_; }

public slots:
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;

private:
    // Reads the version block, head, preview and layer count; -3 when the
    // file cannot hold them.
    int readStart_();
    // Decodes the layer record at the file position into out (0/1 bytes) and
    // leaves the position behind it; false for a damaged record.
    bool readLayerHere_(uint8_t* out);
    int buildPreview_(Model* model);
    void fillSummary_(const QString& path) const;
    // The layer as 0/1 bytes; false when it is not in the file.
    bool readLayer_(int layer, std::vector<uint8_t>& out);

    QByteArray version_;
    LumorasHead head_;
    QByteArray preview_;
    int layerCount_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<qint64> offsets_;
};

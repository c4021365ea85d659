#pragma once

#include "formats/GooWriter.h"
#include "formats/SliceFileFormat.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>

#include <cstdint>
#include <vector>

class IslandPixelsPort;

// The ".goo" and ".prz" slice files of outside masked-light printers.
// Saving writes the slicing result (GooWriter); opening a file shows its
// layers in the preview and serves them to island detection.
class GooDlpFormat : public SliceFileFormat
{
    Q_OBJECT
public:
    static GooDlpFormat* getInstance();
    GooDlpFormat();

    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int load(const QString& path, Model* target) override;
    // The opened file again with the current printer's texts, the summary's
    // print values and the pixels recorded in the preview.
    [[nodiscard]] int copy(const QString& path) override;

    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int index, float& height) override;
    void paintPreviewGetHeightIndex(float height, int& index) override;
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;

    // Decodes a listed layer into width x height bytes and undoes the
    // printer's flips; -3 for a layer not listed.
    int readLayerImage(uint8_t* image, int layer);

    // What the opened file holds.
    bool gooFile = false;
    QString printerType;
    int layerCount = 0;
    int width = 0;
    int height = 0;
    bool mirrorX = false;
    float platformWidth = 0.0f;
    float platformDepth = 0.0f;
    float layerHeight = 0.0f;
    struct LayerData
    {
        qint64 position = 0;
        uint32_t size = 0;
    };
    std::vector<LayerData> layers;

protected:
    void releaseSource() override;

private:
    // Fatal problems give a negative result; a wrong preview delimiter only
    // sets startResult.
    int readHead_(const QString& path, int& startResult);
    int readLayerRecord_(uint8_t* image, int layer);
    void headToPreview_(const QString& path, const QByteArray& tail);
    void undoFlips_(uint8_t* image) const;
    GooWriter::Inputs writerInputs_(const QString& path);
    // The coded bytes of a listed layer as stored.
    bool readCoded_(int layer, QByteArray& coded);
    QByteArray copyHead_(const GooWriter::Inputs& inputs);
    // The coded layer with the recorded pixels written in, coded again.
    QByteArray withRecordedPixels_(const IslandPixelsPort& recorded, int layer, const QByteArray& coded,
                                   const std::vector<int>& flips) const;

    QFile file_;
    QMutex fileMutex_;
};

#pragma once

#include "formats/LockedSliceFileFormat.h"
#include "formats/ZelDlpRecord.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The ".cxdlp" / ".cxdlpv4" slice files of one family of outside printers.
// Saving writes layout version 3 or 4 as the current printer needs
// (CxDlpWriter); opening a file serves its layers to the preview, and a
// save while it is open writes it again as it stands.
class CxDlp : public LockedSliceFileFormat
{
    Q_OBJECT
public:
    static CxDlp* getInstance();
    CxDlp();

    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int load(const QString& path, Model* target) override;
    [[nodiscard]] int copy(const QString& path) override;

    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int index, float& height) override;
    void paintPreviewGetHeightIndex(float height, int& index) override;
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;

    // The layout of the layers shown: follows the printer (GUI thread), and
    // the last file opened (job thread) until the printer changes. A save
    // writes the layout of the printer it was sliced for.
    std::atomic<int> layoutVersion{3};
    void onMachineTypeChanged();

    // What the opened file holds.
    int fileVersion = 0;
    int width = 0;
    int height = 0;
    int layerCount = 0;
    float layerHeight = 0.0f;
    float displayWidth = 0.0f;
    float displayDepth = 0.0f;
    QString modelCode;
    // Version 2/3: the eleven print values and the position of each
    // layer's line count.
    std::vector<uint16_t> printParams;
    std::vector<qint64> layerOffsets;
    // Version 4: the header, blocks A and B and the layer table.
    ZelDlpRecord header{80};
    ZelDlpRecord blockA{68};
    ZelDlpRecord blockB{76};
    std::vector<ZelDlpRecord> table;

    // Decodes a layer into width x height zeroed bytes; -1 on a read error.
    int decodeLayer(int layer, uint8_t* image);
    int heightToIndex(float z) const;
    float layerZ(int layer) const;

private:
    int readVersion3_();
    int readVersion4_();
    int buildPreview_(Model* model, bool madeHere, bool version4);
    void showVersion3Summary_(const QString& path);
    void showVersion4Summary_(const QString& path);
};

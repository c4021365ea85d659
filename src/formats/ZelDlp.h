#pragma once

#include "formats/SliceFileFormat.h"
#include "formats/ZelDlpOpenFile.h"
#include "io/PreviewImageCoderPort.h"

#include <QImage>
#include <QSize>

class QIODevice;

// The program's own slice-file family: ".zeldlp", ".lumora", ".vxr"
// (plain and protected), ".phz", ".gf" and ".fdg". Saving writes the
// current slicing result (ZelDlpWriter); a save while a file of the family
// is previewed copies that file (ZelDlpCopier).
class ZelDlp : public SliceFileFormat, public PreviewImageCoderPort
{
    Q_OBJECT
public:
    static ZelDlp* getInstance();
    ZelDlp();
    ~ZelDlp() override;

    // Opens a file of the family for preview: print summary, 3D preview
    // mesh from the middle layer set, then the layer preview. The file stays
    // open for the layer pictures until the preview is left.
    [[nodiscard]] int load(const QString& path, Model* model) override;
    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int copy(const QString& path) override;

    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int index, float& height) override;
    void paintPreviewGetHeightIndex(float height, int& layer) override;

    // One preview head and its data at the device's position: the picture
    // cropped to its content and scaled over the preview background, as
    // 16-bit run-length words (runLength16) or raw RGB bytes. size: the
    // requested picture size, or invalid for the default. shortHead drops
    // the head's 16 reserved bytes. False on a write error.
    [[nodiscard]] static bool writePreviewImage(const QImage& picture, QIODevice& device, bool small, bool runLength16,
                                  const QSize& size, bool shortHead = false);
    // The project file's preview block, in the same layout.
    bool writeProjectPreview(const QImage& picture, QIODevice& device, bool small, bool runLength16,
                             const QSize& size) const override
    {
        return writePreviewImage(picture, device, small, runLength16, size);
    }

    // The file opened for preview; filled by the load.
    ZelDlpOpenFile opened;

public slots:
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;

protected:
    void releaseSource() override;

private:
    // The print summary from the opened file; -3 when its layers are too
    // large for a preview.
    int showOpenedFile_();
    int buildPreviewMesh_(Model* model);
};

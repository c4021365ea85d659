#pragma once

#include "formats/SliceFileFormat.h"
#include "formats/ZelDlpOpenFile.h"

#include <QImage>
#include <QSize>

class QIODevice;

// The program's own slice-file family: ".zeldlp", ".lumora", ".vxr"
// (plain and protected), ".phz", ".gf" and ".fdg". Saving writes the
// current slicing result (ZelDlpWriter); a save while a file of the family
// is previewed copies that file (ZelDlpCopier).
class ZelDlp : public SliceFileFormat
{
    Q_OBJECT
public:
    static ZelDlp* getInstance();
    ZelDlp();
    ~ZelDlp() override;

    int save(const QString& path) override;
    int copy(const QString& path) override;

    // One preview head and its data at the device's position: the picture
    // cropped to its content and scaled over the preview background, as
    // 16-bit run-length words (runLength16) or raw RGB bytes. size: the
    // requested picture size, or invalid for the default. shortHead drops
    // the head's 16 reserved bytes. False on a write error.
    static bool writePreviewImage(const QImage& picture, QIODevice& device, bool small, bool runLength16,
                                  const QSize& size, bool shortHead = false);

    // The file opened for preview; filled by the load.
    ZelDlpOpenFile opened;

protected:
    void releaseSource() override;
};

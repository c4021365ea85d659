#pragma once

#include "io/MeshLoaderBase.h"

#include <QImage>
#include <QSize>

class QIODevice;

// The program's own slice-file family.
class ZelDlp : public MeshLoaderBase
{
    Q_OBJECT
public:
    // One preview head and its data at the device's position: the picture
    // cropped to its content and scaled over the preview background, as
    // 16-bit run-length words (runLength16) or raw RGB bytes. size: the
    // requested picture size, or invalid for the default. shortHead drops
    // the head's 16 reserved bytes. False on a write error.
    static bool writePreviewImage(const QImage& picture, QIODevice& device, bool small, bool runLength16,
                                  const QSize& size, bool shortHead = false);
};

#pragma once

#include "io/MeshLoaderBase.h"
#include "SlicedScan.h"

#include <QSize>
#include <QString>
#include <QVector>

#include <algorithm>
#include <climits>

// Compares the layers an opened slice file shows with the layers the slicer
// drew for it: their count, heights, size, and each layer's lit area and
// place as the format keeps them.
namespace slicedlayercheck {

// How a format gives its layers back: as grey pictures whose lit part is the
// slicer's, or as the section's outline only.
enum class Kept { Area, Outline };

// The program's grey codings keep seven bits or 125 levels: a grey comes
// back at most this much darker.
constexpr int programGreyStep = 3;

// A lit pixel of the slicer's picture is one whose grey is above half.
inline bool lit(int grey)
{
    return grey > 127;
}

struct LayerMeasure
{
    long long area = 0;
    int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;

    void add(int x, int y)
    {
        ++area;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }

    // Whether the other's box lies in this box grown by margin pixels.
    bool holds(const LayerMeasure& other, int margin) const
    {
        return other.left >= left - margin && other.right <= right + margin && other.top >= top - margin
               && other.bottom <= bottom + margin;
    }
};

// How far past the slicer's lit pixels what came back may reach. The united
// outlines of a scan with open edges keep specks of a tenth of a pixel
// where the edges end, which the slicer's area sampling leaves dark; drawn,
// such a speck may take the pixel beyond the outline's.
inline int outlineMargin(Kept kept, int edge)
{
    return kept == Kept::Outline ? edge + 1 : edge;
}

// Empty when the layer read back shows the slicer's layer as the format
// keeps it; else what differs. The lit area lies between what the slicer lit
// and what of it no coding of greyStep levels keeps below half.
inline QString layerDiffers(Kept kept, const short* samples, const QVector<unsigned char>& got, QSize size,
                            int antiAliasLevel, bool mirrorUndone, int greyStep)
{
    LayerMeasure want, sure, back;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int k = y * size.width() + x;
            const int grey = std::min(int(samples[mirrorUndone ? k : y * size.width() + size.width() - 1 - x]), 255);
            // An outline runs through the pixels the section's edge covers
            // in part.
            const bool outline = kept == Kept::Outline;
            if (outline ? grey > 0 : lit(grey))
                want.add(x, y);
            if (outline ? grey > 0 : lit(grey - greyStep))
                sure.add(x, y);
            if (outline ? got[k] > 0 : lit(got[k]))
                back.add(x, y);
        }
    if (kept == Kept::Outline ? (back.area > 0) != (want.area > 0) : back.area > want.area || back.area < sure.area)
        return QStringLiteral("%1 pixels back, the slicer's %2").arg(back.area).arg(want.area);
    if (back.area == 0)
        return QString();
    // Anti-aliased greys move the edge by a pixel; an outline is drawn
    // within a pixel of the section's edge.
    const int edge = kept == Kept::Outline || antiAliasLevel > 1 ? 1 : 0;
    if (!want.holds(back, outlineMargin(kept, edge)) || (sure.area > 0 && !back.holds(sure, edge)))
        return QStringLiteral("lit from %1,%2 to %3,%4, the slicer's from %5,%6 to %7,%8")
            .arg(back.left).arg(back.top).arg(back.right).arg(back.bottom)
            .arg(want.left).arg(want.top).arg(want.right).arg(want.bottom);
    return QString();
}

// Empty when the opened file's layers are the slicer's as the format keeps
// them; else the first that is not. Adds up the slicer's greys, in pixels.
inline QString openedLayersDiffer(MeshLoaderBase& loader, SlicedScan& s, QSize grid, int antiAliasLevel, Kept kept,
                                  bool mirrorUndone, int greyStep, double* greys)
{
    const int layers = s.job->layerCount();
    int count = 0;
    loader.paintPreviewLayerCnt(count);
    if (count != layers)
        return QStringLiteral("%1 layers opened of %2").arg(count).arg(layers);
    float first = 0, last = 0;
    loader.paintPreviewGetIndexHeight(0, first);
    loader.paintPreviewGetIndexHeight(layers - 1, last);
    if (qAbs(last - first - (layers - 1) * SlicedScan::layerHeight) > 1e-3f)
        return QStringLiteral("layers from %1 mm to %2 mm").arg(first).arg(last);
    QSize size;
    loader.getLayerImageSizeSlot(size);
    if (size != grid)
        return QStringLiteral("layers of %1 x %2 pixels").arg(size.width()).arg(size.height());
    for (int i = 0; i < layers; ++i) {
        short* samples = nullptr;
        if (s.job->getLayerImage(i, &samples, grid.width(), grid.height(), 7, true) != 0)
            return QStringLiteral("the slicer has no layer %1").arg(i);
        for (int k = 0; k < grid.width() * grid.height(); ++k)
            *greys += std::min(int(samples[k]), 255) / 255.0;
        QVector<unsigned char> got;
        loader.getLayerImageDataSlot(i, got);
        if (got.size() != grid.width() * grid.height())
            return QStringLiteral("layer %1 has %2 pixels").arg(i).arg(got.size());
        const QString wrong = layerDiffers(kept, samples, got, size, antiAliasLevel, mirrorUndone, greyStep);
        if (!wrong.isEmpty())
            return QStringLiteral("layer %1: %2").arg(i).arg(wrong);
    }
    return QString();
}

} // namespace slicedlayercheck

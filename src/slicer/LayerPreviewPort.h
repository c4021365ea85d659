#pragma once

#include <QImage>
#include <QString>

#include <functional>

#include "slicer/PrintSummary.h"

// The 2D layer view of the slice preview as its producers and the writers
// use it: the print summary and the layer picture they paint into. The
// preview item (PreviewPaiter) implements it and makes itself the current
// one while it exists; without a loaded preview area there is none.
class LayerPreviewPort
{
public:
    // The preview item that exists now; null when none does (any thread).
    static LayerPreviewPort* current();

    // For the save dialog: the file's own format first, then the installed
    // plug-ins' save formats; "All file(*.*)" for a file without a suffix.
    static QString saveFilterForFile(const QString& path);

    virtual ~LayerPreviewPort();

    // A copy of the summary, taken under its lock (any thread).
    virtual PrintSummary printSummary() const = 0;
    // Applies the edit to the summary under its lock, then recomputes the
    // estimate and tells the interface (any thread).
    virtual void editPrintSummary(const std::function<void(PrintSummary&)>& edit) = 0;
    // Every summary value to -1 (the layer height to 0.05, the texts to
    // empty), as a producer that starts from a blank summary needs.
    virtual void resetPrintInfo() = 0;
    // Recomputes the estimated print time from the summary; 0, leaving the
    // stored estimate, when a speed it needs is 0.
    virtual double updatePrintTime(int mode = 0) = 0;
    // Size of the layer image and the pixel aspect (pixel height over width);
    // replaces the layer image when the size changed.
    virtual void setLayerImageSize(int width, int height, float aspect) = 0;
    // Shows the layer image as it now is (GUI thread).
    virtual void repaintLayer() = 0;

    // Written by the image providers on the GUI thread before they repaint.
    QImage layerImage;
    int layerImageWidth = 100;
    int layerImageHeight = 100;
    double pixelAspect = 1.0;
    bool greyMappingEnabled = true;
    // Only a sub-range of layers is to be exported; the copies clear it.
    bool subPictureExportEnabled = false;

protected:
    LayerPreviewPort();
};

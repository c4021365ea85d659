#pragma once

#include "settings/CurrentMachinePara.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/PrintTimeEstimate.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

// The layer preview as the writers meet it, without the window: a print
// summary under its lock, the print-time estimate of the program's preview,
// and the layer picture the image providers paint into. Current while it
// exists, as the preview item is.
class PreviewDouble : public LayerPreviewPort
{
public:
    PrintSummary printSummary() const override
    {
        QMutexLocker lock(&mutex_);
        return summary_;
    }

    void editPrintSummary(const std::function<void(PrintSummary&)>& edit) override
    {
        {
            QMutexLocker lock(&mutex_);
            edit(summary_);
        }
        updatePrintTime(0);
    }

    void resetPrintInfo() override
    {
        editPrintSummary([](PrintSummary& s) { s.blankPrintValues(); });
    }

    double updatePrintTime(int /*mode*/) override
    {
        const double compensation = PrintTimeEstimate::compensationOf(*CurrentMachinePara::getInstance());
        QMutexLocker lock(&mutex_);
        return PrintTimeEstimate::update(summary_, compensation) ? summary_.printTimeSeconds : 0.0;
    }

    void setLayerImageSize(int width, int height, float aspect) override
    {
        pixelAspect = aspect;
        if (width != layerImageWidth || height != layerImageHeight || layerImage.isNull()) {
            layerImageWidth = width;
            layerImageHeight = height;
            layerImage = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
        }
    }

    void repaintLayer() override {}

private:
    mutable QMutex mutex_;
    PrintSummary summary_;
};

// The layer pattern: a fixed picture that stands in for every layer image of
// the current run, for the preview and for the writers alike.
#include "slicer/SlicerJob.h"

#include "settings/MessagePort.h"
#include "slicer/LayerPattern.h"
#include "slicer/LayerPreviewPort.h"

#include <QDir>
#include <QMutexLocker>

#include <algorithm>

bool SlicerJob::loadLayerPattern(const QString& path)
{
    {
        QMutexLocker lock(&patternMutex_);
        pattern_.reset();
    }
    auto pattern = std::make_shared<LayerPattern>();
    if (!pattern->load(path, resolutionX_, resolutionY_))
        return false;
    QMutexLocker lock(&patternMutex_);
    pattern_ = std::move(pattern);
    patternRun_ = runCounter_;
    return true;
}

void SlicerJob::loadPatternFile(const QString& path)
{
    if (!loadLayerPattern(path)) {
        MessagePort::instance()->showError(
            tr("Error"), tr("The pattern file %1 could not be read. Pattern files are text of grey/length pairs "
                            "(*.txt) or pictures (*.png, *.bmp).")
                             .arg(QDir::toNativeSeparators(path)));
        return;
    }
    if (LayerPreviewPort* preview = LayerPreviewPort::current())
        preview->repaintLayer();
}

std::shared_ptr<const LayerPattern> SlicerJob::activeLayerPattern() const
{
    if (madeDuringRun_)
        return nullptr;
    // Workers serve the pattern of the job they work for.
    const SlicerJob* owner = mainJob_ ? mainJob_ : this;
    QMutexLocker lock(&owner->patternMutex_);
    return owner->patternRun_ == owner->runCounter_ ? owner->pattern_ : nullptr;
}

std::shared_ptr<const LayerPattern> SlicerJob::patternFor_(int width, int height) const
{
    std::shared_ptr<const LayerPattern> pattern = activeLayerPattern();
    if (pattern && (pattern->width() != width || pattern->height() != height))
        return nullptr;
    return pattern;
}

/*
 * Tracks the current preview item in an atomic pointer that its constructor sets and its
 * destructor clears, and picks the save dialog's filter from a file's suffix.
 */
#include "slicer/LayerPreviewPort.h"

#include <QFileInfo>

#include "settings/PluginCatalogPort.h"

#include <atomic>

namespace {
std::atomic<LayerPreviewPort*> currentPreview{nullptr};
} // namespace

LayerPreviewPort* LayerPreviewPort::current()
{
    return currentPreview.load(std::memory_order_acquire);
}

// The most recently made item is the current one.
LayerPreviewPort::LayerPreviewPort()
{
    currentPreview.store(this, std::memory_order_release);
}

LayerPreviewPort::~LayerPreviewPort()
{
    LayerPreviewPort* self = this;
    // Clears the pointer just when it still names this item, so destroying an older one leaves its
    // successor current.
    currentPreview.compare_exchange_strong(self, nullptr);
}

QString LayerPreviewPort::saveFilterForFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.isEmpty())
        return QStringLiteral("All file(*.*)");
    return PluginCatalogPort::instance()->saveFilterForSuffix(suffix);
}

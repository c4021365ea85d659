// Adding supports where the user points at the model: the hover preview of
// the "add" state and single supports handed to the engine's placer.
#include "support/SupportGroup.h"

#include <QMutexLocker>
#include <QString>

#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "support/SupportEngine.h"

namespace {

// The add kinds whose hover preview is one support at the cursor.
bool previewsOneSupport(const QString& kind)
{
    static const char* const kinds[] = {"add-default", "add-perp", "add-vert", "add-fork", "add-tree"};
    for (const char* name : kinds)
        if (kind == QLatin1String(name))
            return true;
    return false;
}

} // namespace

bool SupportGroup::cursorPointAndDirection(QVector3D& point, QVector3D& direction)
{
    QVector3D normal;
    if (!cursorSurfacePoint(point, normal))
        return false;
    direction = normal;
    // A face the support can hang straight down from gets a vertical one.
    if (ViewStatePort::instance()->hoveredFaceIndex >= 0 && engine
        && engine->isDirectionClear(point, normal.toVector2D()))
        direction = QVector3D(0, 0, -1);
    return true;
}

void SupportGroup::addSupportAtCursor(bool preview)
{
    if (busy)
        return;
    QVector3D point, direction;
    if (!cursorPointAndDirection(point, direction))
        return;
    addSingleSupport(point, direction, preview);
    if (!preview)
        emit statusBatChangeSig();
}

void SupportGroup::previewAtCursor()
{
    SupportSetPort* editor = SupportSetPort::instance();
    editor->highlightParts.clear();
    if (!pendingAdded.empty()) {
        removeParts(pendingAdded, true);
        pendingAdded.clear();
    }
    const QString kind = editor->addKindName();
    if (previewsOneSupport(kind)) {
        if (!busy)
            addSupportAtCursor(true);
    } else if (kind == QLatin1String("add-layer")) {
        previewLayerSupports(true);
    }
    editor->highlightParts = pendingAdded;
}

void SupportGroup::abandonBracePreview()
{
    SupportSetPort* editor = SupportSetPort::instance();
    editor->highlightParts.clear();
    editor->currentModelId = -1;
}

void SupportGroup::abandonLinePreview()
{
    SupportSetPort* editor = SupportSetPort::instance();
    editor->highlightParts.clear();
    editor->currentModelId = -1;
}

void SupportGroup::reinsertParts(const std::vector<SupportPart*>& list)
{
    appendParts(list);
    emit statusBatChangeSig();
}

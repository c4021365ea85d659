// An automatic run over the area selection: only the suggested points the
// user picked get supports; supports elsewhere stay, those whose tips touch
// inside the area are replaced.
#include "autosupport/AutoSupportLog.h"
#include "autosupport/zqAddSupport.h"

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"
#include "scene/AreaSelectData.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"

#include <QMutexLocker>

#include <algorithm>

zqAddSupport::AreaRun zqAddSupport::readAreaSelection_() const
{
    AreaRun area;
    // The pick pass writes the selection on the render thread.
    QMutexLocker lock(&ViewStatePort::renderMutex());
    const AreaSelectData* selection = AreaSelectData::getInstance();
    const std::unordered_set<int>& points = selection->pointSets[selection->pointBuffer];
    if (!selection->currentModel || points.empty())
        return area;
    area.active = true;
    area.otherModel = selection->currentModel != model;
    area.indices.assign(points.begin(), points.end());
    // The same order on every run, so that equal selections give equal supports.
    std::sort(area.indices.begin(), area.indices.end());
    return area;
}

void zqAddSupport::keepRemoved_(const std::vector<SupportPart*>& parts)
{
    if (auto* editor = dynamic_cast<SupportSet*>(SupportSetPort::instance())) {
        editor->holdAreaRemovals(ctx->group->modelId, parts);
        return;
    }
    // No editor keeps a history: the parts are gone for good.
    for (SupportPart* part : parts)
        delete part;
}

void zqAddSupport::removeSupportsInArea_(const AreaRun& area)
{
    SupportGroup* group = ctx->group;
    DetermineSupPnt& det = *ctx->determination;
    // Tips and small pillars touch the model; their contacts are looked up
    // without the group's lock, which comes after the model's.
    std::vector<SupportPart*> touching;
    {
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : qAsConst(group->parts))
            if (part->type == TopTip || part->type == SmallPillar)
                touching.push_back(part);
    }
    std::vector<SupportPart*> inArea;
    {
        DetermineSupPntData::WriteScope lock(det.data());
        DetermineSupPntData& d = det.data();
        det.clearSelectionFlags();
        det.applyAreaSelection(area.indices, true);
        const SupPntGrid* grid = det.grid();
        if (!grid)
            return;
        for (SupportPart* part : touching) {
            ModelContact contact;
            int cell = -1;
            int record = -1;
            if (!part->contactPoint(contact, model, cell, record)) {
                qCWarning(autoSupportLog) << "sup pnt interval not found";
                continue;
            }
            const QVector3D& p = contact.point;
            if (!grid->containsPoint(p.x(), p.y()))
                continue;
            // The published copy of the grid may be older than this one:
            // its indices count only where they name the same cell.
            const int own = grid->cellIndexOf(p.x(), p.y());
            if (cell != own)
                record = -1;
            cell = own;
            const SupPntCell& column = grid->cells[size_t(cell)];
            if (record < 0 || size_t(record) >= column.crossings.size())
                record = findCrossingIndex(column, p.z() - 0.01f, p.z() - 0.01f);
            if (record < 0 || !(column.crossings[size_t(record)].flags & CrossingFlag::InArea))
                continue;
            inArea.push_back(part);
            det.markRegion(cell, record, d.coverOffsets, CrossingFlag::Covered, false, false, true);
        }
    }
    if (inArea.empty())
        return;
    std::vector<SupportPart*> removed;
    {
        QMutexLocker lock(&group->mutex);
        QVector<SupportPart*> connected;
        for (SupportPart* part : inArea)
            if (group->parts.contains(part))
                group->collectConnectedParts(part, connected);
        // The walk highlights what it collects; kept parts come back plain.
        for (SupportPart* part : qAsConst(connected)) {
            part->clearHighlight();
            removed.push_back(part);
        }
    }
    group->removeParts(removed, false);
    keepRemoved_(removed);
}

void zqAddSupport::selectPointsInArea_()
{
    DetermineSupPnt& det = *ctx->determination;
    DetermineSupPntData::WriteScope lock(det.data());
    DetermineSupPntData& d = det.data();
    det.reset(true, true);
    if (!d.grid || !d.model) {
        // Nothing was cast: no point to choose.
        d.previousPoints = d.points;
        d.points.clear();
        return;
    }
    d.areaMode = true;
    det.prepareGrid();
    det.selectSupportPoints();
    det.buildSampleTree();
    det.buildPointList();
}

void zqAddSupport::takeOutRaft_()
{
    SupportGroup* group = ctx->group;
    std::vector<SupportPart*> raft;
    {
        QMutexLocker lock(&group->mutex);
        for (SupportPart* part : qAsConst(group->parts))
            if (part->type == RaftPiece)
                raft.push_back(part);
    }
    if (raft.empty())
        return;
    group->removeParts(raft, false);
    keepRemoved_(raft);
}

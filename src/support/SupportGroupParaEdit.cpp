// Re-applying a changed support parameter to the picked supports of the
// "edit" state, and restoring the raft box a project file recorded.
#include "support/SupportGroup.h"

#include <QMutexLocker>

#include <cmath>

#include "core/SupportSetPort.h"
#include "core/SupportUndoRecord.h"
#include "core/ViewStatePort.h"
#include "support/SupportEngine.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace {

struct FamilyNames
{
    int family;
    const char* names[3];
};

// Stored keys end with the parameter's name ("middle_supportTipUpDiameter",
// "&@profile&@raftHeight"); a name that merely contains one of these
// ("supportMiddleDiameter2") is another parameter.
bool keyNames(const QString& key, const char* name)
{
    const QLatin1String wanted(name);
    if (!key.endsWith(wanted))
        return false;
    // Index of the character in front of the name. For "middle_supportTipUpDiameter" it is 27 - 20
    // - 1 = 6, the underscore; a key that is the bare name gives -1 and passes too.
    const int before = key.size() - wanted.size() - 1;
    return before < 0 || key.at(before) == QLatin1Char('_') || key.at(before) == QLatin1Char('@');
}

bool isUprightPillar(const SupportPart* part)
{
    return part->type == Pillar
           && std::fabs(part->start.x() - part->end.x()) + std::fabs(part->start.y() - part->end.y()) < 0.002f;
}

bool holdsType(const QVector<SupportPart*>& chain, std::initializer_list<int> types)
{
    for (const SupportPart* part : chain)
        for (int type : types)
            if (part->type == type)
                return true;
    return false;
}

// A connector end on the vertical pillar y.
bool restsOn(const QVector3D& p, const SupportPart* y)
{
    // The end may lie a little less than 0.001 beyond either end of the pillar, so a connector
    // fixed right at its top still counts.
    return std::fabs(p.x() - y->start.x()) <= 0.002f && std::fabs(p.y() - y->start.y()) <= 0.002f
           && p.z() > y->end.z() - 0.001f && p.z() < y->start.z() + 0.001f;
}

std::vector<SupportPart*> flattened(const std::vector<std::vector<SupportPart*>>& lists)
{
    std::vector<SupportPart*> all;
    for (const std::vector<SupportPart*>& list : lists)
        all.insert(all.end(), list.begin(), list.end());
    return all;
}

} // namespace

SupportGroup::ParaFamily SupportGroup::paraFamilyOf_(const QString& key)
{
    using F = ParaFamily;
    // The first family with a matching name wins, and the family decides which rebuild function
    // runs. A parameter not listed here reads as none, and applyEditedPara then leaves the
    // supports unchanged.
    static const std::pair<F, std::vector<const char*>> families[] = {
        {F::tip, {"supportTipUpDiameter", "supportTipDownDiameter", "supportTipShape"}},
        {F::contactBall, {"supportTouchTipDiameter"}},
        {F::touchDepth, {"supportTipTouchDepth"}},
        {F::middle, {"supportMiddleDiameter", "supportMiddleShape"}},
        {F::smallPillarDiameter, {"supportMiddleSmallPillarDiameter"}},
        {F::smallPillarContact,
         {"supportMiddleSmallPillarUpperContactDepth", "supportMiddleSmallPillarLowerContactDepth",
          "supportMiddleSmallPillarShape"}},
        {F::base, {"supportBottomShape", "supportBottomDiameter", "supportBottomThickness"}},
        {F::raft, {"raftAreaRatio", "raftHeight", "raftThickness", "raftAngle"}},
    };
    for (const auto& entry : families)
        for (const char* name : entry.second)
            if (keyNames(key, name))
                return entry.first;
    return F::none;
}

void SupportGroup::applyEditedPara(const QString& key, const QString& value)
{
    SupportSetPort* editor = SupportSetPort::instance();
    {
        // An undo may have taken picked parts out since they were picked.
        QMutexLocker lock(&mutex);
        // Runs backwards so that a removal does not shift the entries still to be visited.
        for (int i = selection.size() - 1; i >= 0; --i)
            if (!parts.contains(selection[i]))
                selection.removeAt(i);
    }
    // The multi-selection is asked for only when nothing is left in this group's own selection; a
    // picked chain goes first.
    const std::vector<SupportPart*> multi = selection.isEmpty() ? editor->multiSelectionOf(modelId)
                                                                : std::vector<SupportPart*>();
    if (selection.isEmpty() && multi.empty())
        return;
    // These lists collect the whole edit, across all its chains, and recordParaEdit_ turns them
    // into undo records at the end. They start empty so that nothing of an earlier edit gets into
    // this one.
    removedLists.clear();
    addedLists.clear();
    connectorSet.clear();
    const ParaFamily family = paraFamilyOf_(key);
    if (family == ParaFamily::none)
        return;
    // A text that is no number (a shape name) reads as 0.
    const float number = value.toFloat();

    // A picked chain is the selection itself and is handed over as it stands. For a
    // multi-selection a chain is gathered from each part, and a raft parameter does nothing there.
    if (!selection.isEmpty()) {
        rebuildChain_(family, key, value, number, selection, true);
    } else if (family != ParaFamily::raft) {
        for (SupportPart* from : multi) {
            {
                // An earlier chain may have replaced it.
                QMutexLocker lock(&mutex);
                if (!parts.contains(from))
                    continue;
            }
            QVector<SupportPart*> chain;
            if (collectMultiChain_(family, from, chain))
                rebuildChain_(family, key, value, number, chain, false);
        }
        // Waits for the loop to end because a connector takes its size from the pillars at both
        // ends, and these may belong to different chains.
        if (family == ParaFamily::middle)
            mergeConnectors_();
    }
    recordParaEdit_();
}

void SupportGroup::rebuildChain_(ParaFamily family, const QString& key, const QString& valueText, float value,
                                 QVector<SupportPart*>& chain, bool picked)
{
    // The rebuild functions report what they replaced in removedNow and addedNow. A case whose
    // condition fails leaves both empty, and then nothing is added to the edit.
    removedNow.clear();
    addedNow.clear();
    switch (family) {
    case ParaFamily::tip:
        if (holdsType(chain, {TopTip, TailTip}))
            rebuildTip(key, value, chain);
        break;
    case ParaFamily::contactBall:
        if (holdsType(chain, {TopBall}))
            rebuildContactBall(key, value, chain);
        break;
    case ParaFamily::touchDepth:
        if (holdsType(chain, {TopTip, TailTip}))
            rebuildTouchDepth(key, value, chain);
        break;
    case ParaFamily::middle:
        if (std::any_of(chain.begin(), chain.end(), isUprightPillar))
            rebuildMiddlePillar(key, value, chain, picked);
        break;
    case ParaFamily::smallPillarDiameter:
        if (!chain.isEmpty() && chain.first()->type == SmallPillar)
            rebuildSmallPillarDiameter(value, chain);
        break;
    case ParaFamily::smallPillarContact:
        if (!chain.isEmpty() && chain.first()->type == SmallPillar)
            rebuildSmallPillarContact(key, value, chain);
        break;
    case ParaFamily::base:
        if (!(key.contains(QLatin1String("supportBottomShape")) && valueText == QLatin1String("None")))
            rebuildBase(key, value, chain);
        break;
    case ParaFamily::raft:
        if (!chain.isEmpty())
            rebuildRaft(key, value, chain);
        break;
    case ParaFamily::none:
        break;
    }
    if (!removedNow.empty() || !addedNow.empty()) {
        // Both lists are stored even if one is empty, so that the same index in removedLists and
        // addedLists belongs to the same chain.
        removedLists.push_back(removedNow);
        addedLists.push_back(addedNow);
    }
}

bool SupportGroup::collectMultiChain_(ParaFamily family, SupportPart* from, QVector<SupportPart*>& chain)
{
    chain.clear();
    const int type = from->type;
    switch (family) {
    case ParaFamily::tip:
    case ParaFamily::touchDepth:
        if (type == TopTip)
            return selectTopTipChain(chain, from, false, family == ParaFamily::touchDepth);
        if (type == TailTip)
            return selectTailTipChain(chain, from, false, false);
        return false;
    case ParaFamily::contactBall:
        return type == TopBall && selectTopTipChain(chain, from, false, false);
    case ParaFamily::middle: {
        if (!isUprightPillar(from) || !selectPillarChain(chain, from, false))
            return false;
        // The slanted pillars between picked supports are rebuilt once,
        // after every pillar has its new size.
        bool first = true;
        // The first Pillar stays in the chain as the support's own; each later one moves to
        // connectorSet. A chain of pillar, slanted pillar, tip, slanted pillar is left with the
        // pillar and the tip. The index steps back after a removal, or the part that moved up
        // would be skipped.
        for (int i = 0; i < chain.size(); ++i) {
            if (chain[i]->type != Pillar)
                continue;
            if (first) {
                first = false;
                continue;
            }
            // Two picked supports can share a connector, which must be rebuilt only once.
            if (!connectorSet.contains(chain[i]))
                connectorSet.append(chain[i]);
            chain.removeAt(i--);
        }
        return true;
    }
    case ParaFamily::smallPillarDiameter:
    case ParaFamily::smallPillarContact:
        return type == SmallPillar && selectSmallPillarChain(chain, from, false) && !chain.isEmpty()
               && chain.first()->type == SmallPillar;
    case ParaFamily::base:
        return type == Base && selectBaseChain(chain, from, false);
    case ParaFamily::raft:
    case ParaFamily::none:
        break;
    }
    return false;
}

void SupportGroup::mergeConnectors_()
{
    std::vector<SupportPart*> taken;
    std::vector<SupportPart*> made;
    for (SupportPart* connector : qAsConst(connectorSet)) {
        if (!parts.contains(connector))
            continue;
        float a = 0.0f;
        float b = 0.0f;
        for (const SupportPart* y : qAsConst(parts)) {
            if (!isVerticalPillar(y))
                continue;
            if (restsOn(connector->start, y))
                a = y->sizeStart;
            else if (restsOn(connector->end, y))
                b = y->sizeStart;
        }
        // A connector held at one end only takes that pillar's size for both: 0.8 and 0 become 0.8
        // and 0.8. With pillars at both ends the smaller size is used, so 0.8 and 0.5 give 0.5.
        if (a <= 0.0f)
            a = b;
        if (b <= 0.0f)
            b = a;
        // A connector with no pillar at either end stays as it is.
        if (!(a > 0.0f && b > 0.0f))
            continue;
        const float radius = std::min(a, b);
        // Added first and removed second: if the new pillar is refused, the old connector is still
        // in the group.
        SupportPart* rebuilt = addPart(Pillar, connector->start, connector->end, true, radius, radius);
        if (!rebuilt)
            continue;
        if (connector->isHighlighted())
            rebuilt->setHighlighted();
        // The connector is still needed after it leaves the group, since taken ends up in the undo
        // record.
        removePart(connector, false);
        taken.push_back(connector);
        made.push_back(rebuilt);
    }
    if (!taken.empty()) {
        removedLists.push_back(taken);
        addedLists.push_back(made);
    }
}

void SupportGroup::recordParaEdit_()
{
    if (removedLists.empty() && addedLists.empty())
        return;
    SupportSetPort* editor = SupportSetPort::instance();
    // Flat copies for the selection and highlight calls; the nested lists go into the records and
    // are then cleared.
    const std::vector<SupportPart*> removed = flattened(removedLists);
    const std::vector<SupportPart*> added = flattened(addedLists);
    // Deselected before the records are stored: storing may fold this edit
    // into the previous one and free the parts that edit made.
    editor->removeFromEditSelection(modelId, removed);
    {
        QMutexLocker lock(&mutex);
        for (SupportPart* part : removed)
            part->clearHighlight();
    }
    SupportUndoRecord takenOut;
    takenOut.kind = SupportUndoRecord::partsTakenOut;
    takenOut.modelId = modelId;
    takenOut.parts = removedLists;
    // One edit is stored as two linked records, the parts taken out first and the new ones second.
    // The flags name the neighbour each belongs to, so the two have to be pushed in this order
    // with nothing in between.
    takenOut.pairedWithNext = true;
    takenOut.paramEdit = true;
    SupportUndoRecord putIn;
    putIn.kind = SupportUndoRecord::partsAdded;
    putIn.modelId = modelId;
    putIn.parts = addedLists;
    putIn.pairedWithPrevious = true;
    putIn.paramEdit = true;
    removedLists.clear();
    addedLists.clear();
    removedNow.clear();
    addedNow.clear();
    editor->pushUndoRecord(takenOut);
    editor->pushUndoRecord(putIn);
    // The new parts take the place of the old ones in the edit selection, so a further change of a
    // parameter can find them.
    editor->addToEditSelection(modelId, added);
    emit statusBatChangeSig();
    emit ViewStatePort::instance()->updateRequestSig();
}

// The record lists minX, maxX, minY, maxY and the thickness in that order, and must hold at least
// raftRecordFloats values. A null record changes nothing.
void SupportGroup::restoreRaftBox(const float* record)
{
    if (!record)
        return;
    // The engine binds itself to the listed group of the model.
    if (engine && SupportSetPort::instance()->findSupportGroup(modelId) == this)
        engine->restoreRaftFootprint(modelId, record);
    // Written as a negated comparison so that NaN fails it as well as an infinite or huge value.
    // One bad number leaves this group's box and thickness as they were, rather than half
    // replaced.
    for (int i = 0; i < SupportEngine::raftRecordFloats; ++i)
        if (!(std::fabs(record[i]) <= 1e6f))
            return;
    raftBox.minX = record[0];
    raftBox.maxX = record[1];
    raftBox.minY = record[2];
    raftBox.maxY = record[3];
    raftThickness = record[4];
}

/*
 * Turns a hollow request into a record, starts one background job per redo and takes back what
 * that job reports to have changed. The checked values travel in the record's slots, and redo
 * reads them from there, so a step runs with its own values even after the members have changed.
 * Each redo draws a new run id; the run waits in pending_ until recordEdits moves its edits to
 * edits_ or reverts them at once. Undo therefore looks in pending_ first and reverts directly only
 * when the job has reported.
 */
#include "tools/DigEmptyOp.h"

#include <QMutexLocker>
#include <QStringList>

#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SimpleVertexBackup.h"
#include "io/MeshLoaderProxy.h"
#include "tools/DigEmptyJob.h"
#include "tools/DigEmptyKeptCoordinates.h"
#include "settings/ConfigSet.h"
#include "core/ViewStatePort.h"
#include "tools/ToolsLog.h"

namespace {

// Record slots of the step.
constexpr int thicknessSlot = 0;
constexpr int precisionSlot = 1;
constexpr int infillKindSlot = 2;
constexpr int densitySlot = 3;
constexpr int twoFieldSlot = 4;
// The id of the step's first run.
constexpr int stepIdSlot = 5;
// Resource folder of the support data files.
constexpr int supportResourceKind = 11;

bool readNumber(const QString& text, double& out)
{
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(out);
}

bool readSide(const QString& text, int& side)
{
    bool ok = false;
    side = text.trimmed().toInt(&ok);
    return ok && side >= DigEmptyOp::inner && side <= DigEmptyOp::bottom;
}

bool thicknessInRange(double t)
{
    return t >= DigEmptyOp::minThickness && t <= DigEmptyOp::maxThickness;
}

} // namespace

DigEmptyOp::DigEmptyOp() : ToolsBase(QStringLiteral("digEmpty")) {}

DigEmptyOp::~DigEmptyOp() = default;

Model* DigEmptyOp::infillCellModel()
{
    // The model is kept even when loading fails, so the file is tried once and later calls return
    // the same object.
    if (!infillCellModel_) {
        infillCellModel_ = std::make_unique<Model>(QString());
        const QString path = ConfigSet::getInstance()->getPath(supportResourceKind, infillCellModelName());
        if (MeshLoaderProxy::getInstance()->load(path, infillCellModel_.get()) != 0)
            qCWarning(toolsLog).noquote() << "the infill cell model cannot be read:" << path;
        infillCellModel_->_m_mesh.finishBuilding();
    }
    return infillCellModel_.get();
}

bool DigEmptyOp::parseSixFields_(const QString& value, double& thickness, int& side)
{
    const QStringList f = value.split(QLatin1Char(','));
    double percent = 0, fill = 0, density = 0, kind = 0;
    if (f.size() != 6 || !readNumber(f[0], thickness) || !readNumber(f[1], percent) || !readSide(f[2], side)
        || !readNumber(f[3], fill) || !readNumber(f[4], density) || !readNumber(f[5], kind))
        return false;
    // Members are written only past this test, so a refused value leaves the earlier settings as
    // they were.
    if (!thicknessInRange(thickness) || percent < 0 || percent > 100 || density < 0 || density > 1000)
        return false;
    precision = float(percent / 100);
    fillFlag = fill != 0;
    fillDensity = float(density);
    // "2,50,0,1,20,1" gives precision 0.5 and kind 1; the same text with side 1, or with fill flag
    // 0, gives kind -1.
    infillKind = (!fillFlag || side != inner) ? -1 : int(kind);
    twoFieldForm = false;
    return true;
}

bool DigEmptyOp::gatherOperation(OperationRecord& record, QString type, QString value)
{
    double thickness = 0;
    int side = inner;
    if (type == QLatin1String("params")) {
        if (!parseSixFields_(value, thickness, side)) {
            qCWarning(toolsLog) << "digEmpty: hollow parameters out of range:" << value;
            return false;
        }
    } else {
        if (!readSide(type, side) || !readNumber(value, thickness) || !thicknessInRange(thickness)) {
            qCWarning(toolsLog) << "digEmpty: hollow parameters out of range:" << type << value;
            return false;
        }
        // The two-field form carries no precision or density, so the record takes whatever those
        // members hold at this point.
        infillKind = -1;
        twoFieldForm = true;
    }
    // Narrowed to float first, so that the slot holds exactly the value redo hands to the job.
    record.params[thicknessSlot] = double(float(thickness));
    record.params[precisionSlot] = double(precision);
    record.params[infillKindSlot] = double(infillKind);
    record.params[densitySlot] = double(fillDensity);
    record.params[twoFieldSlot] = twoFieldForm ? 1.0 : 0.0;
    record.extraValue.integer = side;
    record.type = operationType;
    record.extraFlag = false;
    gatherSelection_(record);
    return !record.models.isEmpty();
}

void DigEmptyOp::gatherSelection_(OperationRecord& record)
{
    record.models.clear();
    for (Model* model : ModelSet::getInstance()->models())
        if (model->_m_selected && !model->_m_deleted)
            record.models.append(model);
}

void DigEmptyOp::redo(OperationRecord& record)
{
    const qint64 runId = nextRunId_++;
    // Run ids start at 1, which leaves 0 to mean that the step has not run yet.
    if (record.params[stepIdSlot] == 0)
        record.params[stepIdSlot] = double(runId);
    // If the first run was 7 and a redo of the step draws 9, the entry for 7 now says 9, and undo
    // finds the newer run through the unchanged step id.
    latestRun_.insert(qint64(record.params[stepIdSlot]), runId);
    auto* job = new DigEmptyJob(this, record, runId);
    job->thickness = float(record.params[thicknessSlot]);
    job->precision = std::min(1.0f, std::max(0.0f, float(record.params[precisionSlot])));
    job->side = record.extraValue.integer;
    job->twoFieldForm = record.params[twoFieldSlot] != 0;
    job->infillKind = int(record.params[infillKindSlot]);
    job->fillDensity = float(record.params[densitySlot]);
    if (job->infillKind == 1 || job->infillKind == 2)
        job->infillCellModel = infillCellModel();
    // Entered before the start, so that the run is already known when the job reports or an undo
    // arrives.
    pending_.insert(runId, PendingRun{job, false, record});
    job->start();
}

void DigEmptyOp::recordEdits(qint64 runId, const QVector<ModelEdit>& edits)
{
    // Taking the entry ends the pending state: from here on an undo finds the edits in edits_, or
    // nothing if they are reverted right here.
    const PendingRun run = pending_.take(runId);
    if (run.undone)
        revert_(run.record, edits);
    else
        edits_.insert(runId, edits);
}

void DigEmptyOp::undo(OperationRecord& record)
{
    const qint64 step = qint64(record.params[stepIdSlot]);
    const qint64 runId = latestRun_.value(step, step);
    const auto pending = pending_.find(runId);
    if (pending != pending_.end()) {
        // The job has not reported what it pushed: stop it, and take its
        // edits back as soon as it reports them.
        pending->undone = true;
        // The later revert works from the record as undo received it, not from the copy redo
        // stored.
        pending->record = record;
        if (pending->job)
            pending->job->cancel();
        return;
    }
    // The edits are removed as they are used, so they cannot be reverted twice.
    revert_(record, edits_.take(runId));
}

void DigEmptyOp::forgetRecord(const OperationRecord& record, bool undone)
{
    ToolsBase::forgetRecord(record, undone);
    // What the step's run applied can no longer be undone.
    const qint64 step = qint64(record.params[stepIdSlot]);
    // For an unknown step take gives 0, which is no run's id, so nothing is removed.
    edits_.remove(latestRun_.take(step));
}

void DigEmptyOp::revert_(const OperationRecord& record, const QVector<ModelEdit>& edits)
{
    const int side = record.extraValue.integer;
    ModelSet* scene = ModelSet::getInstance();
    // Models and edits are paired by index; a shorter edit list leaves the remaining models
    // untouched.
    for (int i = 0; i < record.models.size() && i < edits.size(); ++i) {
        Model* model = record.models.at(i);
        const quint64 serial = i < record.modelSerials.size() ? record.modelSerials.at(i) : 0;
        // The scene is asked before the model is dereferenced, since the record may hold a pointer
        // to a model that is gone.
        if (!scene->contains(model, serial) || model->_m_deleted)
            continue;
        const ModelEdit& edit = edits.at(i);
        QMutexLocker lock(&model->_m_mutex);
        // Exactly as many backups are restored as this run pushed, because an earlier hollow's
        // backups share the same list. This comes before restorePlacement_, whose fit test needs
        // the old element and vertex counts.
        for (int k = 0; k < edit.backups; ++k)
            model->_m_mesh.restoreFromSimpleVertex(&model->_m_digEmptyBackups);
        restorePlacement_(*model, edit, edit.applied && (side == outer || side == bottom));
        if (edit.applied) {
            --model->_m_hollowCount;
            if (model->_m_hollowCount < 0) {
                qCWarning(toolsLog) << "DigEmptyOp::undo: hollow count below zero";
                model->_m_hollowCount = 0;
            }
        }
        // The run reached the model: the marks go back to those of the
        // hollow before it, if any.
        if (edit.kept)
            edit.marksBefore.writeInto(*model);
        // With no backup pushed the run did not change the mesh, so buffers and slice preparation
        // stay valid.
        if (edit.backups > 0) {
            model->setBufferDirty(true);
            model->resetSlicePreprocess(true);
        }
        model->_m_auxMesh1.clear();
        model->_m_auxMesh2.clear();
    }
    emit ViewStatePort::instance()->updateRequestSig();
}

// The kept coordinates and placement are what the model had; recentring it
// first would be work they overwrite. Only where the mesh no longer fits
// them is it recentred and set down instead.
void DigEmptyOp::restorePlacement_(Model& model, const ModelEdit& edit, bool placed)
{
    if (edit.backups == 0 || !edit.kept) {
        if (placed)
            model.backToLastStatus();
        return;
    }
    if (!edit.kept->fits(model)) {
        qCWarning(toolsLog) << "DigEmptyOp::undo: the mesh no longer has the elements it had before the hollow";
        if (placed)
            model.backToLastStatus();
        return;
    }
    // Called before restoreInto, so that the kept position and drop record are written last and
    // stand.
    if (placed)
        model.takeLastStatus();
    edit.kept->restoreInto(model, placed);
}

DigEmptyOp::CavityMarks DigEmptyOp::CavityMarks::of(const Model& model)
{
    return {model._m_hollowed, model._m_innerShellFirst, model._m_innerShellLast};
}

// Writes the three marks as one set, so that the shell range always belongs to the hollowed flag
// it was read with.
void DigEmptyOp::CavityMarks::writeInto(Model& model) const
{
    model._m_hollowed = hollowed;
    model._m_innerShellFirst = innerShellFirst;
    model._m_innerShellLast = innerShellLast;
}

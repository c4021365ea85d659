#include "dental/AddBridgeLabelJob.h"

#include "dental/AddBridgeLabelOp.h"
#include "dental/ToothAddBridgeLabel.h"

AddBridgeLabelJob::AddBridgeLabelJob(AddBridgeLabelOp* op, const OperationRecord& r, qint64 runKey)
    : DentalMeshEditJob(op, r, runKey, QStringLiteral("addBridgeLabelJob")),
      labeler(new ToothAddBridgeLabel()),
      // The font serves the GUI thread, where the job is made.
      glyphs(ToothAddBridgeLabel::buildTextOutlines(r.text))
{
}

AddBridgeLabelJob::~AddBridgeLabelJob() = default;

void AddBridgeLabelJob::exec()
{
    editTargets();
}

QString AddBridgeLabelJob::editText() const
{
    return tr("Add Bridge Label ...");
}

bool AddBridgeLabelJob::editLocked(Model* model)
{
    labeler->reset();
    setProgress(0.2f);
    labeler->setModel(model);
    labeler->setText(record.text);
    labeler->setGlyphOutlines(glyphs);
    labeler->setZOffset(float(record.params[AddBridgeLabelOp::heightSlot]));
    setProgress(0.3f);
    labeler->plateWidth = 50.0f;
    labeler->plateHeight = 10.0f;
    labeler->plateThickness = 3.0f;
    labeler->textDepth = float(0.3 * double(labeler->plateThickness));
    setProgress(0.4f);
    labeler->collectBottomRimPoints();
    setProgress(0.5f);
    labeler->findLabelDirection();
    setProgress(0.6f);
    if (!labeler->buildLabelOutlines()) {
        noteSkipped(tr("The label text is too long to fit on the label."));
        return false;
    }
    setProgress(0.7f);
    labeler->placeLabelOutlines();
    setProgress(0.8f);
    labeler->buildLabelMesh();
    setProgress(0.9f);
    return true;
}

void AddBridgeLabelJob::writeLocked(Model* model)
{
    Q_UNUSED(model);
    // The label joins the mesh and the model is recentred on its new box,
    // which moves it: the frames draw it either before or after.
    labeler->appendToModel();
}

/*
 * Requests a section cut through the models and turns the resulting lines into flat coordinate
 * lists for display. show() sets up the shared operation and starts it; the operation's runDone
 * callback then leads to collect_(), which reads each model's preview slot for the stored axis and
 * emits previewChanged.
 */
#include "layout/SectionPreviewModel.h"

#include <QMutexLocker>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "layout/ModelPreViewOp.h"
#include "tools/ToolsProxy.h"

namespace {

// Line vertices hold x, y, z and a colour.
constexpr int floatsPerVertex = 6;

void appendFlattened(const QVector<float>& lines, int axis, QVariantList& out)
{
    // Drawn as seen along the cut axis: the other two axes in their order.
    const int first = axis == 0 ? 1 : 0, second = axis == 2 ? 1 : 2;
    // Leaves out an incomplete last vertex. For axis 1, a vertex at (1, 2, 3) adds 1 and 3.
    for (int i = 0; i + floatsPerVertex <= lines.size(); i += floatsPerVertex)
        out << double(lines[i + first]) << double(lines[i + second]);
}

} // namespace

SectionPreviewModel* SectionPreviewModel::getInstance()
{
    static SectionPreviewModel* instance = new SectionPreviewModel();
    return instance;
}

SectionPreviewModel::SectionPreviewModel()
{
    // The captured pointer stays valid because getInstance() never deletes the instance.
    ModelPreViewOp::getInstance()->runDone = [this] { collect_(); };
}

void SectionPreviewModel::setPanelVisible(bool visible)
{
    if (visible == panelVisible_)
        return;
    panelVisible_ = visible;
    emit panelVisibleChanged();
}

void SectionPreviewModel::show(int axis, double value)
{
    if (axis < 0 || axis > 2)
        return;
    ModelPreViewOp* op = ModelPreViewOp::getInstance();
    // collect_() picks its slot by this value, so it is set before the operation starts.
    axis_ = axis;
    op->cutAxis = static_cast<signed char>(axis);
    op->bufferSlot = 0;
    op->selectMode = 1;
    // Asked for afresh: models may have moved since the last run here.
    op->forgetLastRun();
    op->cutValue = float(value);
    ToolsProxy::getInstance()->doOperation(QStringLiteral("modelPreView"), QString(), QString(), false);
}

void SectionPreviewModel::collect_()
{
    hatch_.clear();
    outline_.clear();
    cutModels_ = 0;
    hatchLines_ = 0;
    const int index = axis_ * 2;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        QMutexLocker lock(&model->_m_mutex);
        const PreviewSlot& slot = model->_m_previewSlots[index];
        // Without outline vertices the model is not counted, and its hatching is ignored too.
        if (slot.vertices[1].isEmpty())
            continue;
        ++cutModels_;
        // Two vertices of 6 floats make a line, so 120 floats count as 10.
        hatchLines_ += slot.vertices[0].size() / (2 * floatsPerVertex);
        appendFlattened(slot.vertices[0], axis_, hatch_);
        appendFlattened(slot.vertices[1], axis_, outline_);
    }
    emit previewChanged();
}

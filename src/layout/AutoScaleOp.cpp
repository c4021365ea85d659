/*
 * Scales a group in three stages tied together by the record. gatherOperation names the targets,
 * redo measures their joint box, derives one factor from the usable volume and writes new scales
 * and positions, and undo inverts that arithmetic from the numbers redo stored. Those are the old
 * centre in params, the factor in extraValue, the offsets in text, and extraFlag as the mark that
 * a run got through. Redo and undo both ask confirmSupportRemoval first and stop when it returns
 * true.
 */
#include "layout/AutoScaleOp.h"

#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <cfloat>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "scene/LoadedFileListModel.h"
#include "layout/LayoutLog.h"
#include "settings/CurrentMachinePara.h"
#include "support/SupportPara.h"
#include "tools/OperationHelpers.h"

namespace {

// Record numbers: 1 and 2 the negated old centre, 4 and 5 the old centre;
// the build-area offsets of the run follow in the text.
constexpr int negCentreX = 0, negCentreY = 1, centreX = 3, centreY = 4, zero = 5;

struct BuildArea
{
    float width, depth, height, offsetX, offsetY;
};

// Takes 10 and then 6 off width and depth, so 8 mm go on each side besides the configured margins.
// Unequal margins also move the centre: a width of 200 with margins of 10 left and 4 right gives
// 200 - 10 - 14 - 6 = 170 and offsetX 3. The results can be zero or negative, so redo tests them
// before dividing.
BuildArea usableArea()
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    BuildArea area;
    area.width = float(m->machineWidth - 10.0);
    area.depth = float(m->machineDepth - 10.0);
    area.height = float(m->machineHeight - SupportPara::getInstance()->zLiftHeightInSupportMode);
    area.offsetX = area.offsetY = 0.0f;
    if (m->bBuildAreaOffsetEnable) {
        area.width -= float(m->buildAreaOffsetLeft + m->buildAreaOffsetRight);
        area.depth -= float(m->buildAreaOffsetTop + m->buildAreaOffsetBottom);
        area.offsetX = float((m->buildAreaOffsetLeft - m->buildAreaOffsetRight) * 0.5);
        area.offsetY = float((m->buildAreaOffsetTop - m->buildAreaOffsetBottom) * 0.5);
    }
    area.width -= 6.0f;
    area.depth -= 6.0f;
    return area;
}

// The placed box renewed and the model's lowest point put on the plate.
void seat(Model* model)
{
    // The box is renewed first because _m_boxMin is read on the next line and has to belong to the
    // scale just written.
    model->updateTransformedBox();
    model->_m_position.setZ(-model->_m_boxMin.z());
    model->resetSlicePreprocess(true);
}

} // namespace

AutoScaleOp* AutoScaleOp::getInstance()
{
    static AutoScaleOp* instance = new AutoScaleOp();
    return instance;
}

AutoScaleOp::AutoScaleOp() : ToolsBase(QStringLiteral("autoScale")) {}

bool AutoScaleOp::gatherOperation(OperationRecord& record, QString, QString value)
{
    record.type = operationType;
    bool ok = false;
    int id = value.toInt(&ok);
    if (!ok)
        id = 0;
    // A null model stands for the selection; a value that is no integer counts as id 0.
    if (LoadedFileListModel::getInstance()->bSelectAll)
        record.model = nullptr;
    else
        record.model = id < 0 ? ViewStatePort::instance()->currentModel : ModelSet::getInstance()->getModelById(id);
    // The targets are named now, so that the question about supports and
    // every later redo see the same models.
    if (!record.model || isLiveModel(record.model))
        collectTargetModels(record.model, record.models);
    return true;
}

void AutoScaleOp::redo(OperationRecord& record)
{
    if (ToolsBase::confirmSupportRemoval(this, record, true))
        return;
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    if (ModelSet::getInstance()->count() == 0 || targets.isEmpty())
        return;
    float xmin = FLT_MAX, ymin = FLT_MAX, xmax = -FLT_MAX, ymax = -FLT_MAX, top = -FLT_MAX;
    for (Model* m : qAsConst(targets)) {
        // This comes before measuring, since the position and box size read below must describe
        // the model as it will be scaled.
        if (!m->_m_rotationMatrix.isIdentity() || m->_m_scale != m->_m_referenceScale)
            m->applyTransform(false, nullptr, nullptr);
        const QVector3D p = m->_m_position, d = m->_m_boxSize;
        xmin = std::min(xmin, p.x() - d.x() * 0.5f);
        xmax = std::max(xmax, p.x() + d.x() * 0.5f);
        ymin = std::min(ymin, p.y() - d.y() * 0.5f);
        ymax = std::max(ymax, p.y() + d.y() * 0.5f);
        top = std::max(top, p.z() + d.z() * 0.5f);
    }
    const float w = xmax - xmin, d = ymax - ymin;
    // Written as negated comparisons so that NaN is refused along with zero and negative extents,
    // which could not serve as divisors below.
    if (!(w > 0.0f) || !(d > 0.0f) || !(top > 0.0f))
        return;
    const BuildArea area = usableArea();
    if (!(area.width > 0.0f) || !(area.depth > 0.0f) || !(area.height > 0.0f)) {
        // Margins or a support lift that leave no volume: nothing to fit to.
        qCWarning(layoutLog) << "autoScale: the build area leaves no room" << area.width << area.depth << area.height;
        ViewStatePort::instance()->setProgressText(tr("The build area's margins leave no room to scale the model to."));
        return;
    }
    // The tightest axis decides. An area of 200 x 100 x 150 and a group of 50 x 40 x 20 give the
    // ratios 4, 2.5 and 7.5, so the factor is 2.5. Height is measured from the plate to the
    // highest top.
    const float s = std::min({area.width / w, area.depth / d, area.height / top});
    const float cx = (xmax + xmin) * 0.5f, cy = (ymax + ymin) * 0.5f;
    record.params[negCentreX] = -cx;
    record.params[negCentreY] = -cy;
    for (Model* m : qAsConst(targets)) {
        QMutexLocker lock(&m->_m_mutex);
        m->_m_scale = m->_m_scale * double(s);
        // Distances from the group's centre grow by the same factor as the models, which keeps the
        // arrangement. With cx 30, factor 2 and offset 3, an x of 40 becomes 23.
        m->_m_position.setX((m->_m_position.x() - cx) * s + area.offsetX);
        m->_m_position.setY((m->_m_position.y() - cy) * s + area.offsetY);
        seat(m);
    }
    record.params[centreX] = cx;
    record.params[centreY] = cy;
    record.params[zero] = 0.0;
    record.extraValue.real = s;
    record.extraFlag = true;
    record.text = QStringLiteral("%1,%2").arg(double(area.offsetX), 0, 'g', 9).arg(double(area.offsetY), 0, 'g', 9);
    refreshViewAfterTransform();
}

void AutoScaleOp::undo(OperationRecord& record)
{
    if (ToolsBase::confirmSupportRemoval(this, record, false))
        return;
    // Without a completed run there is no factor to divide by.
    if (!record.extraFlag || !(record.extraValue.real > 0.0))
        return;
    const float s = float(record.extraValue.real);
    const float cx = float(record.params[centreX]), cy = float(record.params[centreY]);
    // The offsets that run used, whatever the printer's are now.
    const QStringList offsets = record.text.split(QLatin1Char(','));
    const float ox = offsets.value(0).toFloat(), oy = offsets.value(1).toFloat();
    QVector<Model*> targets;
    OperationRecord::getLiveModels(record, targets);
    for (Model* m : qAsConst(targets)) {
        if (m->_m_deleted)
            continue;
        QMutexLocker lock(&m->_m_mutex);
        m->_m_scale = m->_m_scale / double(s);
        // The exact reverse of redo's step: 23 with offset 3, factor 2 and old centre 30 goes back
        // to 40.
        m->_m_position.setX((m->_m_position.x() - ox) / s + cx);
        m->_m_position.setY((m->_m_position.y() - oy) / s + cy);
        seat(m);
    }
    refreshViewAfterTransform();
}

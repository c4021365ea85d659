#include "ui/SymmetricalSupportModel.h"

#include <algorithm>

#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "ui/DialogManage.h"

namespace {

// Lowest and highest z of the placed model, one millimetre beyond each, so
// that the quad over a line stands out of the model at both ends.
void quadHeights(const Model* model, float* low, float* high)
{
    const float base = model ? model->_m_position.z() + model->_m_lift : 0.0f;
    *low = (model ? model->_m_boxMin.z() : 0.0f) + base - 1.0f;
    *high = (model ? model->_m_boxMax.z() : 0.0f) + base + 1.0f;
}

} // namespace

SymmetricalSupportModel* SymmetricalSupportModel::getInstance()
{
    static SymmetricalSupportModel* instance = new SymmetricalSupportModel();
    return instance;
}

int SymmetricalSupportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries.size();
}

QVariant SymmetricalSupportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= entries.size() || role != NameRole)
        return QVariant();
    return entries[index.row()].name;
}

QHash<int, QByteArray> SymmetricalSupportModel::roleNames() const
{
    return {{NameRole, "name"}};
}

void SymmetricalSupportModel::setSymmetryLines(const QVector<QVector2D>& linePoints,
                                               const QVector<QVector2D>& lineDirections, const Model* model)
{
    beginResetModel();
    entries.clear();
    float low = 0.0f;
    float high = 0.0f;
    quadHeights(model, &low, &high);
    const int count = std::min(linePoints.size(), lineDirections.size());
    for (int i = 0; i < count; ++i) {
        const QVector2D s = linePoints[i];
        const QVector2D e = s + lineDirections[i];
        const QVector3D a(s, low), b(s, high), c(e, low), f(e, high);
        Line line;
        line.name = QStringLiteral("#%1 XY(%2,%3)-(%4,%5)")
                        .arg(i + 1)
                        .arg(double(s.x()))
                        .arg(double(s.y()))
                        .arg(double(e.x()))
                        .arg(double(e.y()));
        line.linePoint = s;
        line.lineDirection = lineDirections[i];
        line.previewPoints = {a, f, b, a, f, c};
        entries.append(line);
    }
    endResetModel();
    emit currSelectIndex_Notify();
    emit symmetricalEnable_Notify();
    DialogManage::getInstance()->setDialogSymmetricalSupportVisible(!entries.isEmpty());
}

void SymmetricalSupportModel::setEnable(int index)
{
    if (index == currSelectIndex) {
        symmetricalEnable = !symmetricalEnable;
    } else {
        currSelectIndex = index;
        symmetricalEnable = true;
    }
    emit currSelectIndex_Notify();
    emit symmetricalEnable_Notify();
    emit ViewStatePort::instance()->updateRequestSig();
}

void SymmetricalSupportModel::applySymmetricalSupportBound(bool accept)
{
    emit symmetryApplied_Sig(accept);
    forceRefresh();
}

void SymmetricalSupportModel::forceRefresh()
{
    beginResetModel();
    endResetModel();
}

void SymmetricalSupportModel::clear()
{
    beginResetModel();
    entries.clear();
    endResetModel();
}

#include "app/RepairModuleErrInfoListModel.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "view/WindowOpPara.h"

#include <QColor>

#include <algorithm>

namespace {
bool isShownSelected(const Model* model)
{
    return model->_m_visible && !model->_m_deleted && model->_m_selected;
}
} // namespace

RepairModuleErrInfoListModel* RepairModuleErrInfoListModel::getInstance()
{
    static RepairModuleErrInfoListModel* instance = new RepairModuleErrInfoListModel();
    return instance;
}

RepairModuleErrInfoListModel::~RepairModuleErrInfoListModel()
{
    qDeleteAll(rows);
}

int RepairModuleErrInfoListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant RepairModuleErrInfoListModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= rows.size())
        return QVariant();
    const RepairErrRecord* row = rows.at(index.row());
    switch (role) {
    case SceneModelNameRole: return row->sceneModelName;
    case ExcessShellRole: return row->excessShell;
    case BrokenHoleRole: return row->brokenHole;
    case BadSideRole: return row->badSide;
    case ReverseRole: return row->reverse;
    case IntersectRole: return row->intersect;
    case ReverseCheckRole: return row->reverseCheck;
    case IntersectCheckRole: return row->intersectCheck;
    default: return QVariant();
    }
}

QHash<int, QByteArray> RepairModuleErrInfoListModel::roleNames() const
{
    return {{SceneModelNameRole, "sceneModelName"}, {ExcessShellRole, "excessShell"},
            {BrokenHoleRole, "brokenHole"},         {BadSideRole, "badSide"},
            {ReverseRole, "reverse"},               {IntersectRole, "intersect"},
            {ReverseCheckRole, "reverseCheck"},     {IntersectCheckRole, "intersectCheck"}};
}

int RepairModuleErrInfoListModel::sum_(int RepairErrRecord::*field) const
{
    int total = 0;
    for (const RepairErrRecord* row : rows)
        total += row->*field;
    return total;
}

int RepairModuleErrInfoListModel::getTotalExcessShell() const { return sum_(&RepairErrRecord::excessShell); }
int RepairModuleErrInfoListModel::getTotalBrokenHole() const { return sum_(&RepairErrRecord::brokenHole); }
int RepairModuleErrInfoListModel::getTotalBadSide() const { return sum_(&RepairErrRecord::badSide); }
int RepairModuleErrInfoListModel::getTotalReverse() const { return sum_(&RepairErrRecord::reverse); }
int RepairModuleErrInfoListModel::getTotalIntersect() const { return sum_(&RepairErrRecord::intersect); }

void RepairModuleErrInfoListModel::setAutoUpdateInfo(bool value)
{
    autoUpdateInfo = value;
    emit autoUpdateInfo_Notify();
}

void RepairModuleErrInfoListModel::setNowShowMode(int value)
{
    nowShowMode = value != 0 ? 1 : 0;
    emit nowShowMode_Notify();
}

void RepairModuleErrInfoListModel::setTotalReverseCheck(bool value)
{
    totalReverseCheck = value;
    emit totalReverseCheck_Notify();
}

void RepairModuleErrInfoListModel::setTotalIntersectCheck(bool value)
{
    totalIntersectCheck = value;
    emit totalIntersectCheck_Notify();
}

bool RepairModuleErrInfoListModel::rowsMatchScene_() const
{
    if (rows.size() != LoadedFileListModel::getInstance()->rowCount())
        return false;
    for (const Model* model : ModelSet::getInstance()->models()) {
        if (!isShownSelected(model))
            continue;
        const bool listed = std::any_of(rows.begin(), rows.end(), [model](const RepairErrRecord* row) {
            return row->sceneModelName == model->_m_displayName;
        });
        if (!listed)
            return false;
    }
    return true;
}

void RepairModuleErrInfoListModel::softwareSwitchPageSlot()
{
    if (WindowOpPara::getInstance()->modelViewCurrIndex != 2 || rowsMatchScene_())
        return;
    beginResetModel();
    qDeleteAll(rows);
    rows.clear();
    for (const Model* model : ModelSet::getInstance()->models()) {
        if (!isShownSelected(model))
            continue;
        auto* row = new RepairErrRecord;
        row->sceneModelName = model->_m_displayName;
        rows.append(row);
    }
    endResetModel();
    emit totalBadSide_Notify();
    emit totalBrokenHole_Notify();
    emit totalExcessShell_Notify();
    emit totalIntersectCheck_Notify();
    emit totalIntersect_Notify();
    emit totalReverseCheck_Notify();
    emit totalReverse_Notify();
}

void RepairModuleErrInfoListModel::updateAllInfoSlot()
{
}

void RepairModuleErrInfoListModel::recolour_(const RepairErrRecord* row)
{
    Model* model = ModelSet::getInstance()->getModelByName(row->sceneModelName);
    if (!model)
        return;
    const bool faulty = row->badSide != 0 || row->brokenHole != 0 || row->excessShell != 0 ||
                        (row->intersectCheck && row->intersect != 0) || (row->reverseCheck && row->reverse != 0);
    const QColor colour = faulty ? QColor(QStringLiteral("#ffff0000")) : QColor(QRgb(model->_m_baseColour));
    LoadedFileListModel::getInstance()->applyModelColor(model, colour);
}

void RepairModuleErrInfoListModel::changeReverseCheck(int index, bool flag)
{
    if (index < 0 || index >= rows.size())
        return;
    rows[index]->reverseCheck = flag;
    recolour_(rows.at(index));
}

void RepairModuleErrInfoListModel::changeIntersectCheck(int index, bool flag)
{
    if (index < 0 || index >= rows.size())
        return;
    rows[index]->intersectCheck = flag;
    recolour_(rows.at(index));
}

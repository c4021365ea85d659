/*
 * Keeps a flat list of screen labels and serves it to Qt views by role and to QML by row number.
 * Changes to the list run between the model's begin and end calls, so attached views follow them
 * row by row. Removals finish with refresh, which brings listSize up to date, while addItem leaves
 * that step to its caller.
 */
#include "picture/DynGenerateQmlCtrl.h"

DynGenerateQmlCtrl* DynGenerateQmlCtrl::getInstance()
{
    static DynGenerateQmlCtrl* instance = [] {
        DynGenerateQmlCtrl* made = new DynGenerateQmlCtrl();
        made->setListSize(0);
        made->setBVisible(false);
        return made;
    }();
    return instance;
}

DynGenerateQmlCtrl::~DynGenerateQmlCtrl() = default;

int DynGenerateQmlCtrl::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(labels.size());
}

// The pointer survives later additions, because the vector holds owners of heap objects and not
// the labels themselves. It dies with the removal of its label.
const GeneratedLabel* DynGenerateQmlCtrl::labelAt_(int row) const
{
    return row >= 0 && row < int(labels.size()) ? labels.at(size_t(row)).get() : nullptr;
}

QVariant DynGenerateQmlCtrl::data(const QModelIndex& index, int role) const
{
    const GeneratedLabel* label = index.isValid() ? labelAt_(index.row()) : nullptr;
    if (!label)
        return QVariant();
    switch (role) {
    case StartXRole:
        return label->startX;
    case StartYRole:
        return label->startY;
    case ShowStrRole:
        return label->showStr;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> DynGenerateQmlCtrl::roleNames() const
{
    return {{StartXRole, "startX"}, {StartYRole, "startY"}, {ShowStrRole, "showStr"}};
}

void DynGenerateQmlCtrl::setBVisible(bool value)
{
    bVisible = value;
    emit bVisible_Notify();
}

void DynGenerateQmlCtrl::setListSize(int value)
{
    listSize = value;
    emit listSize_Notify();
}

int DynGenerateQmlCtrl::getStartX(int i) const
{
    const GeneratedLabel* label = labelAt_(i);
    return label ? label->startX : -1;
}

int DynGenerateQmlCtrl::getStartY(int i) const
{
    const GeneratedLabel* label = labelAt_(i);
    return label ? label->startY : -1;
}

QString DynGenerateQmlCtrl::getShowStr(int i) const
{
    const GeneratedLabel* label = labelAt_(i);
    return label ? label->showStr : QString();
}

// index is only stored in the label and does not choose the row: with two labels present, the new
// one becomes row 2 whatever index says.
void DynGenerateQmlCtrl::addItem(int index, int x, int y, const QString& text)
{
    const int row = int(labels.size());
    beginInsertRows(QModelIndex(), row, row);
    labels.push_back(std::make_unique<GeneratedLabel>(GeneratedLabel{index, x, y, text}));
    endInsertRows();
}

void DynGenerateQmlCtrl::clear()
{
    // An empty list would give the invalid row range 0 to -1. refresh below runs even then, so
    // listSize is set to 0 and notified.
    if (!labels.empty()) {
        beginRemoveRows(QModelIndex(), 0, int(labels.size()) - 1);
        labels.clear();
        endRemoveRows();
    }
    refresh();
}

void DynGenerateQmlCtrl::removeLast()
{
    if (labels.empty())
        return;
    const int row = int(labels.size()) - 1;
    beginRemoveRows(QModelIndex(), row, row);
    labels.pop_back();
    endRemoveRows();
    refresh();
}

void DynGenerateQmlCtrl::refresh()
{
    setListSize(int(labels.size()));
    // An empty list has no valid index(0) to report. Three labels report rows 0 to 2, for all
    // roles since none is named.
    if (!labels.empty())
        emit dataChanged(index(0), index(int(labels.size()) - 1));
}

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QVariant>

// The rows of a QML list whose rows are objects: `items` as shown, in display
// order, and `allItems`, every item held, shown or not (a search shows a
// subset). QML reaches a row's object through the display role.
template <typename T>
class QuickModelBase : public QAbstractListModel
{
public:
    explicit QuickModelBase(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    ~QuickModelBase() override { clear(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : items.size();
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.row() < 0 || index.row() >= items.size())
            return QVariant();
        if (role != Qt::DisplayRole && role != Qt::EditRole)
            return QVariant();
        return QVariant::fromValue(items.at(index.row()));
    }

    // Recomputes the counts QML binds to after the rows changed.
    virtual void updateCalcCount() {}

    void append(const QList<T>& list)
    {
        if (list.isEmpty())
            return;
        beginInsertRows(QModelIndex(), items.size(), items.size() + list.size() - 1);
        for (const T& item : list) {
            items.append(item);
            allItems.insert(item);
        }
        endInsertRows();
        updateCalcCount();
    }

    // Empties the model; its items are deleted only when it owns them.
    void clear()
    {
        const bool hadRows = !items.isEmpty();
        if (hadRows)
            beginRemoveRows(QModelIndex(), 0, items.size() - 1);
        if (ownsItems)
            qDeleteAll(allItems);
        items.clear();
        allItems.clear();
        if (hadRows)
            endRemoveRows();
        updateCalcCount();
    }

    QList<T> items;
    QSet<T> allItems;
    bool ownsItems = false;
};

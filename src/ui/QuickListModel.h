#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include "ui/QuickListItemBase.h"
#include "ui/QuickModelBase.h"

// A QML list of checkable, selectable items: check-all, selection by click,
// Shift and Ctrl, search with a filter, sorting by a named role, and the
// counts QML binds to. Checks, counts, select-all and range selection count
// only visible items. Subclasses fill the rows, the filter and the sort
// orders. GUI thread only.
class QuickListModel : public QuickModelBase<QuickListItemBase*>
{
    Q_OBJECT
    Q_PROPERTY(bool allChecked READ getAllChecked WRITE setAllChecked NOTIFY allCheckedChanged)
    Q_PROPERTY(int visibledCount READ getVisibledCount NOTIFY visibledCountChanged)
    Q_PROPERTY(int selectedCount READ getSelectedCount NOTIFY selectedCountChanged)
    Q_PROPERTY(int checkedCount READ getCheckedCount NOTIFY checkedCountChanged)
    Q_PROPERTY(QStringList headerRoles READ getHeaderRoles WRITE setHeaderRoles NOTIFY headerRolesChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ getSortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QString sortRole READ getSortRole WRITE setSortRole NOTIFY sortRoleChanged)
public:
    using Item = QuickListItemBase;
    // True when the first item comes first.
    using Compare = std::function<bool(Item*, Item*)>;
    using Filter = std::function<bool(Item*)>;

    explicit QuickListModel(QObject* parent = nullptr);

    bool getAllChecked() const { return allChecked; }
    int getVisibledCount() const { return visibledCount; }
    int getSelectedCount() const { return selectedCount; }
    int getCheckedCount() const { return checkedCount; }
    QStringList getHeaderRoles() const { return headerRoles; }
    Qt::SortOrder getSortOrder() const { return sortOrder; }
    QString getSortRole() const { return sortRole; }

    void updateCalcCount() override;
    // Sorts the rows by the comparison of sortRole in sortOrder; nothing
    // without one.
    Q_INVOKABLE virtual void sortByRole();

    using QuickModelBase<QuickListItemBase*>::data;
    Q_INVOKABLE QVariant data(int row) const;
    Q_INVOKABLE void check(int row, bool checked);
    Q_INVOKABLE void search(const QString& searchKey);
    Q_INVOKABLE void searchImmediate(const QString& searchKey);
    Q_INVOKABLE void clearSearchKey();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void deselectAll();
    Q_INVOKABLE bool isSelected(int row) const;
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void deselect(int row);
    Q_INVOKABLE void selectRange(int from, int to);
    Q_INVOKABLE void selectSingle(int row);
    // Pointer selection; outRange means below the last row.
    Q_INVOKABLE void doPress(int row, bool shift, bool ctrl, bool outRange);
    Q_INVOKABLE void doMove(int row, bool outRange);
    Q_INVOKABLE void doRelease();
    Q_INVOKABLE void notifyScrollTo(int index);

    QString searchKey;

public slots:
    void setAllChecked(bool checked);
    void setHeaderRoles(const QStringList& roles);
    void setSortOrder(Qt::SortOrder order);
    void setSortRole(const QString& role);
    void setVisibledCount(int count);
    void setSelectedCount(int count);
    void setCheckedCount(int count);
    void onSearch();

signals:
    void allCheckedChanged(bool value);
    void visibledCountChanged(int value);
    void selectedCountChanged(int value);
    void checkedCountChanged(int value);
    void headerRolesChanged(const QStringList& value);
    void sortOrderChanged(Qt::SortOrder value);
    void sortRoleChanged(const QString& value);
    void scrollTo(int index);
    void selectedAction();
    void signalUpdateCalcCount();
    void beginSearch();
    void endSearch();

protected:
    Filter filter;
    QHash<QString, Compare> ascendingOrders;
    QHash<QString, Compare> descendingOrders;

private:
    Item* itemAt_(int row) const { return row >= 0 && row < items.size() ? items.at(row) : nullptr; }
    void setAllCheckedFlag_(bool value);
    void countChecked_();
    void countSelected_();
    void updateAlternate_();
    void selectOnly_(int row);

    bool allChecked = false;
    int visibledCount = 0;
    int selectedCount = 0;
    int checkedCount = 0;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QString sortRole;
    QStringList headerRoles;
    bool pressed = false;
    int anchor = -1;
};

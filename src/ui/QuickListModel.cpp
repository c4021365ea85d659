/*
 * Keeps the rows, flags and counts of a QML list in step. onSearch picks the shown rows from
 * allItems, sorts them and, if the set changed, resets the model and recounts through
 * updateCalcCount. Check and selection flags live in the items, so methods here that change them
 * recount afterwards; selection changes also emit selectedAction. A pointer drag runs from doPress
 * over doMove to doRelease and shares anchor and pressed.
 */
#include "ui/QuickListModel.h"

#include <algorithm>

// No ownership is set here: a model QML creates gets the engine's own data
// block after this constructor, and one made here would be lost with it.
// Owners that hand a model to QML mark it themselves.
QuickListModel::QuickListModel(QObject* parent) : QuickModelBase<QuickListItemBase*>(parent) {}

QVariant QuickListModel::data(int row) const
{
    return data(index(row), Qt::DisplayRole);
}

// ---------------------------------------------------------------- counts

void QuickListModel::setAllCheckedFlag_(bool value)
{
    if (allChecked == value)
        return;
    allChecked = value;
    emit allCheckedChanged(value);
}

void QuickListModel::countChecked_()
{
    int count = 0;
    for (const Item* item : qAsConst(items))
        if (item->isVisible() && item->isChecked())
            ++count;
    setCheckedCount(count);
}

void QuickListModel::countSelected_()
{
    int count = 0;
    for (const Item* item : qAsConst(items))
        if (item->isVisible() && item->isSelected())
            ++count;
    setSelectedCount(count);
}

void QuickListModel::updateAlternate_()
{
    // Hidden rows take no part in the striping, so neighbours on screen differ: with row 1 of four
    // hidden, rows 0, 2 and 3 get false, true, false.
    bool alternate = false;
    for (Item* item : qAsConst(items)) {
        if (!item->isVisible())
            continue;
        item->setIsAlternate(alternate);
        alternate = !alternate;
    }
}

void QuickListModel::updateCalcCount()
{
    // Here an invisible item keeps the list from counting as all checked.
    const bool all = !items.isEmpty() && std::all_of(items.begin(), items.end(), [](const Item* item) {
        return item->isVisible() && item->isChecked();
    });
    // Sets the flag alone; setAllChecked would write the value into the items.
    setAllCheckedFlag_(all);
    countChecked_();
    setVisibledCount(items.size());
    countSelected_();
    updateAlternate_();
    emit signalUpdateCalcCount();
}

void QuickListModel::setVisibledCount(int count)
{
    if (visibledCount == count)
        return;
    visibledCount = count;
    emit visibledCountChanged(count);
}

void QuickListModel::setSelectedCount(int count)
{
    if (selectedCount == count)
        return;
    selectedCount = count;
    emit selectedCountChanged(count);
}

void QuickListModel::setCheckedCount(int count)
{
    if (checkedCount == count)
        return;
    checkedCount = count;
    emit checkedCountChanged(count);
}

// ---------------------------------------------------------------- checks

void QuickListModel::check(int row, bool checked)
{
    Item* item = itemAt_(row);
    if (!item)
        return;
    // A check on a selected row spreads to all visible selected rows. With rows 1 and 3 selected,
    // checking 3 checks both, while checking 2 changes only row 2.
    item->setIsChecked(checked);
    if (item->isSelected())
        for (Item* other : qAsConst(items))
            if (other->isVisible() && other->isSelected())
                other->setIsChecked(checked);
    // Hidden rows are passed over here, unlike in updateCalcCount: two checked visible rows and an
    // unchecked hidden one give true.
    const bool all = checked && !items.isEmpty() && std::all_of(items.begin(), items.end(), [](const Item* i) {
        return !i->isVisible() || i->isChecked();
    });
    setAllCheckedFlag_(all);
    countChecked_();
}

void QuickListModel::setAllChecked(bool checked)
{
    // Hidden rows keep the check they had.
    for (Item* item : qAsConst(items))
        if (item->isVisible())
            item->setIsChecked(checked);
    countChecked_();
    setAllCheckedFlag_(checked);
}

// ---------------------------------------------------------------- selection

void QuickListModel::selectAll()
{
    for (Item* item : qAsConst(items))
        if (item->isVisible())
            item->setIsSelected(true);
    countSelected_();
    emit selectedAction();
}

void QuickListModel::deselectAll()
{
    for (Item* item : qAsConst(items))
        if (item->isVisible())
            item->setIsSelected(false);
    countSelected_();
    emit selectedAction();
}

bool QuickListModel::isSelected(int row) const
{
    const Item* item = itemAt_(row);
    return item && item->isSelected();
}

void QuickListModel::select(int row)
{
    Item* item = itemAt_(row);
    if (!item)
        return;
    // This can select a hidden row too, but countSelected_ leaves it out.
    item->setIsSelected(true);
    countSelected_();
    emit selectedAction();
}

void QuickListModel::deselect(int row)
{
    Item* item = itemAt_(row);
    if (!item)
        return;
    item->setIsSelected(false);
    countSelected_();
    emit selectedAction();
}

void QuickListModel::selectRange(int from, int to)
{
    // A drag may run upwards, so the ends are put in order: 5 to 2 selects rows 2 to 5.
    const int low = std::min(from, to), high = std::max(from, to);
    // Rows outside the range are deselected, so this replaces the old selection. The ends need not
    // be real rows: with five rows, 3 to 5 selects rows 3 and 4.
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setIsSelected(items.at(i)->isVisible() && i >= low && i <= high);
    countSelected_();
    emit selectedAction();
}

void QuickListModel::selectOnly_(int row)
{
    // A row outside the list matches nothing and so clears the selection; a plain press below the
    // last row relies on that.
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setIsSelected(i == row);
    countSelected_();
    emit selectedAction();
}

void QuickListModel::selectSingle(int row)
{
    selectOnly_(row);
}

void QuickListModel::doPress(int row, bool shift, bool ctrl, bool outRange)
{
    // One past the last row is a valid range end but has no item, so itemAt_ gives null for it
    // below.
    if (outRange)
        row = items.size();
    else if (!itemAt_(row))
        return;
    pressed = true;
    if (ctrl) {
        // The anchor moves even when no row was hit. A Ctrl press below the rows keeps the
        // selection, yet a drag from there can still select upwards.
        anchor = row;
        Item* item = itemAt_(row);
        if (item && item->isSelected())
            item->setIsSelected(false);
        else if (!item)
            return;
        else
            item->setIsSelected(true);
        countSelected_();
        emit selectedAction();
    } else if (shift) {
        // The anchor stays put, so repeated Shift presses grow or shrink the range from the same
        // start. Before any other press it is -1, and Shift on row 2 selects rows 0 to 2.
        selectRange(anchor, row);
    } else {
        anchor = row;
        selectOnly_(row);
    }
}

void QuickListModel::doMove(int row, bool outRange)
{
    if (outRange)
        row = items.size();
    else if (!itemAt_(row))
        return;
    // Moves without a pressed button, such as hovering, change nothing.
    if (pressed)
        selectRange(anchor, row);
}

void QuickListModel::doRelease()
{
    pressed = false;
}

void QuickListModel::notifyScrollTo(int index)
{
    emit scrollTo(index);
}

// ---------------------------------------------------------------- search and sort

void QuickListModel::search(const QString& key)
{
    // Trims the ends and reduces inner whitespace to single spaces, so "  a   b " searches for "a
    // b".
    searchKey = key.simplified();
    onSearch();
}

void QuickListModel::searchImmediate(const QString& key)
{
    searchKey = key.simplified();
    onSearch();
}

void QuickListModel::clearSearchKey()
{
    // The shown rows stay as they are until the next onSearch.
    searchKey.clear();
}

void QuickListModel::onSearch()
{
    emit beginSearch();
    QList<Item*> found;
    for (Item* item : qAsConst(allItems)) {
        const bool passes = !filter || filter(item);
        // match runs for every item, also for one the filter drops.
        const bool matches = item->match(searchKey);
        if (passes && matches)
            found.append(item);
    }
    // Compared as sets, because a different order alone is no reason for a reset, which would make
    // views rebuild all rows.
    const QSet<Item*> foundSet(found.begin(), found.end());
    const QSet<Item*> shownSet(items.begin(), items.end());
    if (foundSet != shownSet) {
        items = found;
        sortByRole();
        beginResetModel();
        endResetModel();
        updateCalcCount();
    } else {
        sortByRole();
    }
    emit endSearch();
}

void QuickListModel::sortByRole()
{
    // Besides saving work, this ensures that the first and last index announced below exist.
    if (items.size() < 2)
        return;
    const QHash<QString, Compare>& orders = sortOrder == Qt::AscendingOrder ? ascendingOrders : descendingOrders;
    const auto compare = orders.constFind(sortRole);
    if (compare == orders.constEnd())
        return;
    QList<Item*> sorted = items;
    // std::sort needs a strict ordering, so a comparison must return false for equal items. It is
    // not stable: equal rows may swap places.
    std::sort(sorted.begin(), sorted.end(), compare.value());
    items = sorted;
    // Rows are announced as changed in place, not moved, so a persistent index keeps its row
    // number and may now refer to another item.
    emit dataChanged(index(0), index(items.size() - 1));
    // Stripes depend on position, so they are assigned anew after the reorder.
    updateAlternate_();
}

void QuickListModel::setHeaderRoles(const QStringList& roles)
{
    if (roles == headerRoles)
        return;
    headerRoles = roles;
    emit headerRolesChanged(roles);
}

// QML sorts with sortByRole after changing the order or the role.
void QuickListModel::setSortOrder(Qt::SortOrder order)
{
    sortOrder = order;
    emit sortOrderChanged(order);
}

void QuickListModel::setSortRole(const QString& role)
{
    // A role without a comparison is accepted here; sorting by it then leaves the order alone.
    sortRole = role;
    emit sortRoleChanged(role);
}

/*
 * Drives a small list of names through the base model's press, check, search, sort and count
 * calls, then compares the state and the number of signals. Qt Test runs init before each test and
 * cleanup after it, so each test starts with the same four items in the order delta, alpha,
 * charlie, bravo. A row number means a position in that order until a search or a sort changes it.
 * Signal spies are created after the setup steps whose signals must not be counted.
 */
#include "ui/QuickListModel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// An item known by its name; a search keeps the names holding the key.
class NamedItem : public QuickListItemBase
{
public:
    explicit NamedItem(const QString& itemName) : name(itemName) {}
    // Counts its calls so that searchFiltersAndMatches can tell that matching ran once for each
    // item. An empty key is contained in any name and so matches.
    bool match(const QString& key) override
    {
        ++matchCalls;
        return name.contains(key);
    }
    QString name;
    int matchCalls = 0;
};

// The list the tests drive: sorts by name and may filter.
class NamedList : public QuickListModel
{
public:
    NamedList()
    {
        // The tests create the items with new and never delete them themselves, so the list has to
        // own them.
        ownsItems = true;
        // The casts hold because the tests append nothing but NamedItem objects.
        const auto byName = [](Item* a, Item* b) {
            return static_cast<NamedItem*>(a)->name < static_cast<NamedItem*>(b)->name;
        };
        ascendingOrders.insert("name", byName);
        // Swapping the arguments, rather than negating the result, keeps the order strict: two
        // equal names compare false both ways.
        descendingOrders.insert("name", [byName](Item* a, Item* b) { return byName(b, a); });
    }
    // Stores the filter without searching again, so a test sets it before it searches.
    void setFilter(Filter f) { filter = std::move(f); }
    // Reads the shown rows, not allItems, so after a search row 0 is the first name that was kept.
    NamedItem* at(int row) const { return static_cast<NamedItem*>(items.at(row)); }
};
} // namespace

// The generic list: checks, pointer selection, search, sorting and counts.
class tst_QuickListModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ctrlPressTogglesAndMovesTheAnchor();
    void pressBelowTheRows();
    void checkOnASelectedRowChecksTheSelection();
    void allCheckedIgnoresOrCountsInvisibleItems();
    void sameSearchDoesNotReset();
    void searchFiltersAndMatches();
    void sortByRole();
    void visibleAlwaysAnnounced();
    void countsAndAlternates();
    void headerRolesChangeOnlyWhenDifferent();

private:
    // No model tester: the display role holds the item object, not a text.
    std::unique_ptr<NamedList> list;
};

void tst_QuickListModel::init()
{
    list.reset(new NamedList);
    list->append({new NamedItem("delta"), new NamedItem("alpha"), new NamedItem("charlie"), new NamedItem("bravo")});
}

void tst_QuickListModel::cleanup()
{
    list.reset();
}

void tst_QuickListModel::ctrlPressTogglesAndMovesTheAnchor()
{
    list->doPress(1, false, false, false);
    list->doRelease();
    list->doPress(2, false, true, false);
    QVERIFY(list->isSelected(1) && list->isSelected(2));
    // Ctrl on a selected row deselects only it and makes it the anchor.
    list->doPress(1, false, true, false);
    QVERIFY(!list->isSelected(1) && list->isSelected(2));
    // The range runs from the anchor to the pressed row. With the anchor on row 1 it covers rows 1
    // to 3; an anchor left on row 2 would have missed row 1.
    list->doPress(3, true, false, false);
    QVERIFY(!list->isSelected(0) && list->isSelected(1) && list->isSelected(2) && list->isSelected(3));
    QCOMPARE(list->getSelectedCount(), 3);
}

void tst_QuickListModel::pressBelowTheRows()
{
    list->selectAll();
    QSignalSpy selected(list.get(), &QuickListModel::selectedAction);
    // Row -1 stands for the empty area. With the ctrl flag set the press must keep the selection
    // and stay silent; without it, the press below clears all four rows and announces that once.
    list->doPress(-1, false, true, true);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(list->getSelectedCount(), 4);
    list->doPress(-1, false, false, true);
    QCOMPARE(list->getSelectedCount(), 0);
    QCOMPARE(selected.count(), 1);
}

void tst_QuickListModel::checkOnASelectedRowChecksTheSelection()
{
    list->check(0, true);
    QVERIFY(list->at(0)->isChecked());
    QCOMPARE(list->getCheckedCount(), 1);
    list->select(1);
    list->select(2);
    // Row 1 is selected together with row 2, so the check reaches both. With row 0 checked before,
    // the count is 1 + 2 = 3, and row 3 stays unchecked.
    list->check(1, true);
    QVERIFY(list->at(2)->isChecked());
    QVERIFY(!list->at(3)->isChecked());
    QCOMPARE(list->getCheckedCount(), 3);
    QVERIFY(!list->getAllChecked());
}

void tst_QuickListModel::allCheckedIgnoresOrCountsInvisibleItems()
{
    list->at(3)->setIsVisible(false);
    QSignalSpy all(list.get(), &QuickListModel::allCheckedChanged);
    for (int row = 0; row < 3; ++row)
        list->check(row, true);
    QVERIFY(list->getAllChecked());
    // Three checks, one announcement: the flag changes when the last of the three visible rows is
    // checked.
    QCOMPARE(all.count(), 1);
    // The recount treats an invisible item as not checked.
    list->updateCalcCount();
    QVERIFY(!list->getAllChecked());
    // Checking all passes over the hidden bravo, so the count stays at 3 of 4.
    list->setAllChecked(true);
    QVERIFY(!list->at(3)->isChecked());
    QCOMPARE(list->getCheckedCount(), 3);
}

void tst_QuickListModel::sameSearchDoesNotReset()
{
    list->setSortRole("name");
    // The blanks are trimmed before the key is stored. All four names hold an "a", so no row is
    // lost.
    list->search("  a  ");
    QCOMPARE(list->searchKey, QStringLiteral("a"));
    QCOMPARE(list->rowCount(), 4);
    QSignalSpy reset(list.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(list.get(), &QAbstractItemModel::dataChanged);
    // The trimmed key is the same as before, so the views get one dataChanged and keep their rows
    // instead of a model reset.
    list->search("a");
    QCOMPARE(reset.count(), 0);
    QCOMPARE(changed.count(), 1);
}

void tst_QuickListModel::searchFiltersAndMatches()
{
    list->setFilter([](QuickListItemBase* item) { return static_cast<NamedItem*>(item)->name != "alpha"; });
    QSignalSpy begin(list.get(), &QuickListModel::beginSearch);
    QSignalSpy end(list.get(), &QuickListModel::endSearch);
    QSignalSpy reset(list.get(), &QAbstractItemModel::modelReset);
    // Both alpha and charlie hold "ha"; the filter removes alpha, which leaves one row.
    list->searchImmediate("ha");
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(list->at(0)->name, QStringLiteral("charlie"));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(begin.count(), 1);
    QCOMPARE(end.count(), 1);
    QCOMPARE(list->getVisibledCount(), 1);
    // The filter drops alpha, yet its match still runs.
    for (QuickListItemBase* item : list->allItems)
        QCOMPARE(static_cast<NamedItem*>(item)->matchCalls, 1);
}

void tst_QuickListModel::sortByRole()
{
    // A role without a registered comparison must leave the order of insertion alone.
    list->setSortRole("nothing");
    list->sortByRole();
    QCOMPARE(list->at(0)->name, QStringLiteral("delta"));
    list->setSortRole("name");
    list->sortByRole();
    QCOMPARE(list->at(0)->name, QStringLiteral("alpha"));
    QCOMPARE(list->at(3)->name, QStringLiteral("delta"));
    list->setSortOrder(Qt::DescendingOrder);
    list->sortByRole();
    QCOMPARE(list->at(0)->name, QStringLiteral("delta"));
    // The alternate flags follow the new order: they start again at row 0 after the sort.
    QVERIFY(!list->at(0)->isAlternate() && list->at(1)->isAlternate());
}

void tst_QuickListModel::visibleAlwaysAnnounced()
{
    QSignalSpy visible(list->at(0), &QuickListItemBase::isVisibleChanged);
    QSignalSpy checked(list->at(0), &QuickListItemBase::isCheckedChanged);
    // The item is visible already, and the setter still emits. The checked setter below stays
    // silent when the value is unchanged.
    list->at(0)->setIsVisible(true);
    list->at(0)->setIsChecked(false);
    QCOMPARE(visible.count(), 1);
    QCOMPARE(checked.count(), 0);
}

void tst_QuickListModel::countsAndAlternates()
{
    QCOMPARE(list->getVisibledCount(), 4);
    list->at(1)->setIsVisible(false);
    // The recount numbers the visible rows 0, 2 and 3 as first, second and third, so row 2 is the
    // alternate one.
    list->updateCalcCount();
    QVERIFY(!list->at(0)->isAlternate());
    QVERIFY(list->at(2)->isAlternate());
    QVERIFY(!list->at(3)->isAlternate());
    list->selectRange(0, 3);
    QVERIFY(!list->isSelected(1));
    QCOMPARE(list->getSelectedCount(), 3);
    // Row 7 does not exist: the old selection goes and nothing takes its place.
    list->selectSingle(7);
    QCOMPARE(list->getSelectedCount(), 0);
    QSignalSpy counted(list.get(), &QuickListModel::signalUpdateCalcCount);
    list->clear();
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(counted.count(), 1);
}

void tst_QuickListModel::headerRolesChangeOnlyWhenDifferent()
{
    QSignalSpy roles(list.get(), &QuickListModel::headerRolesChanged);
    list->setHeaderRoles({"name", "size"});
    list->setHeaderRoles({"name", "size"});
    QCOMPARE(roles.count(), 1);
    // The value must be the very pointer the list holds.
    QCOMPARE(list->data(0).value<QuickListItemBase*>(), list->items.at(0));
}

// Runs with a QCoreApplication, so no window system is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_QuickListModel)
#include "tst_QuickListModel.moc"

/*
 * Exercises who owns layer records when a main store hands out copies of its headers and other
 * stores share them. The copies form one counted list, which the sharing stores read until a
 * change gives them records of their own. Sharing is judged by comparing pointers rather than
 * contents, and lifetime by a weak pointer. Records that leave a store through handOver() or
 * swap() are the test's to delete.
 */
#include "slicer/SliceLayer.h"
#include "slicer/SliceLayerStore.h"

#include <QtTest>

#include <algorithm>
#include <memory>

// Stores that read one set of shared layer headers: the run's cut workers
// read them in place, and a store that changes a record must never change
// (or free) the one the others are reading.
class tst_SliceLayerStore : public QObject
{
    Q_OBJECT
private slots:
    void sharingStoresReadTheSameHeaders();
    void changingASharedStoreLeavesTheSharedHeadersAlone_data();
    void changingASharedStoreLeavesTheSharedHeadersAlone();
    void sharedHeadersLiveUntilTheLastHolderLetsGo();
};

namespace {

// Builds records as they are before cutting: heights set, no contours. They are raw pointers that
// the tests pass straight to replace() and never delete themselves. The id 7 with value 1 is a
// mark that untouched() looks for later.
SliceLayerStore::Records headers(std::initializer_list<float> heights)
{
    SliceLayerStore::Records records;
    for (float z : heights) {
        auto* layer = new SliceLayer;
        layer->cutHeight = z;
        layer->topHeight = z + 0.05f;
        layer->modelIds.insert(7, 1);
        records.push_back(layer);
    }
    return records;
}

// Stands in for the real cutting when passed to get(). The one contour it adds tells a cut record
// from a bare header.
void cutOneContour(SliceLayer* layer, int index)
{
    layer->modelContours.push_back(new SliceContour(1, index));
}

// True when the records still match what headers() built from the same heights. Records are read
// before the counts are compared, so shared must hold at least as many as there are heights; extra
// ones make the result false.
bool untouched(const SliceLayerStore::Records& shared, std::initializer_list<float> heights)
{
    size_t i = 0;
    for (float z : heights) {
        const SliceLayer* layer = shared[i++];
        if (layer->cutHeight != z || !layer->modelContours.empty() || layer->modelIds.value(7) != 1)
            return false;
    }
    return i == shared.size();
}

} // namespace

void tst_SliceLayerStore::sharingStoresReadTheSameHeaders()
{
    SliceLayerStore main;
    main.replace(headers({0.05f, 0.10f, 0.15f}));
    const SliceLayerStore::SharedHeaders shared = main.sharedHeaderCopies();
    SliceLayerStore a, b;
    a.share(shared);
    b.share(shared);
    QCOMPARE(a.count(), 3);
    // Read in place, not copied per store.
    QCOMPARE(a.records(), *shared);
    // The lists hold pointers, so being equal means holding the very same records, not merely
    // records with equal values.
    QCOMPARE(b.records(), *shared);
    // Copies of main's records, not main's records themselves.
    QVERIFY(shared->front() != main.records().front());
    QCOMPARE(shared->back()->cutHeight, 0.15f);
    QCOMPARE(shared->back()->topHeight, 0.20f);
}

void tst_SliceLayerStore::changingASharedStoreLeavesTheSharedHeadersAlone_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("cut a layer") << "get";
    QTest::newRow("hand a layer over") << "handOver";
    QTest::newRow("swap the list out") << "swap";
}

void tst_SliceLayerStore::changingASharedStoreLeavesTheSharedHeadersAlone()
{
    QFETCH(QString, change);
    SliceLayerStore main;
    main.replace(headers({0.05f, 0.10f}));
    const SliceLayerStore::SharedHeaders shared = main.sharedHeaderCopies();
    SliceLayerStore reader, changer;
    reader.share(shared);
    changer.share(shared);

    // Stays null in the rows that hand nothing over; the search for it then finds nothing and the
    // delete does nothing.
    SliceLayer* taken = nullptr;
    SliceLayerStore::Records swappedOut;
    if (change == "get") {
        SliceLayer* layer = changer.get(1, cutOneContour);
        QVERIFY(layer);
        QCOMPARE(layer->modelContours.size(), size_t(1));
        // The height shows that the changer's own record was filled from the shared header before
        // it was cut.
        QCOMPARE(layer->cutHeight, 0.10f);
    } else if (change == "handOver") {
        taken = changer.get(0, cutOneContour);
        // From here the cut layer belongs to the test, and the store has to hold a different
        // record in its place.
        changer.handOver(0);
        QVERIFY(changer.records()[0] != taken);
    } else {
        // The list swapped in is empty, so the store ends up with no layers and the test holds
        // both records.
        changer.swap(swappedOut);
        QCOMPARE(swappedOut.size(), size_t(2));
        QCOMPARE(changer.count(), 0);
    }
    // The changer works on records of its own; the reader still reads the
    // shared ones, whole.
    for (const SliceLayer* layer : changer.records())
        QVERIFY(std::find(shared->begin(), shared->end(), layer) == shared->end());
    for (const SliceLayer* layer : swappedOut)
        QVERIFY(std::find(shared->begin(), shared->end(), layer) == shared->end());
    QVERIFY(std::find(shared->begin(), shared->end(), taken) == shared->end());
    QCOMPARE(reader.records(), *shared);
    // Pointers alone would not show a write through a shared record, so the contents are checked
    // as well.
    QVERIFY(untouched(*shared, {0.05f, 0.10f}));

    delete taken;
    for (SliceLayer* layer : swappedOut)
        delete layer;
}

void tst_SliceLayerStore::sharedHeadersLiveUntilTheLastHolderLetsGo()
{
    SliceLayerStore main;
    main.replace(headers({0.05f, 0.10f, 0.15f}));
    // Watches the shared list without keeping it alive, so expired() tells when the last real
    // holder is gone.
    std::weak_ptr<const SliceLayerStore::Records> watch;
    SliceLayerStore keeper;
    {
        SliceLayerStore::SharedHeaders shared = main.sharedHeaderCopies();
        watch = shared;
        keeper.share(shared);
        // A worker done with its layers lets go of them; it frees none.
        SliceLayerStore worker;
        worker.share(shared);
        worker.replace({});
        QCOMPARE(worker.count(), 0);
    }
    // The local pointer and the worker are both gone by now, which leaves keeper as the only
    // holder.
    QVERIFY(!watch.expired());
    QVERIFY(untouched(keeper.records(), {0.05f, 0.10f, 0.15f}));
    keeper.replace({});
    QVERIFY(watch.expired());
    // main owns its original records, so the end of the copies takes nothing from it.
    QCOMPARE(main.count(), 3);
}

QTEST_MAIN(tst_SliceLayerStore)
#include "tst_SliceLayerStore.moc"

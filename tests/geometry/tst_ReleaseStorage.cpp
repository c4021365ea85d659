/*
 * Checks that releaseStorage leaves containers empty and gives back their memory too, for vectors
 * with the standard and the huge page allocator and for a hash map.
 */
#include <QTest>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/HugePageMemory.h"
#include "core/ReleaseStorage.h"

class TestReleaseStorage : public QObject
{
    Q_OBJECT
private slots:
    void vectorsGiveTheirCapacityBack();
    void hashedMapsGiveTheirBucketsBack();
};

// The vector above two huge pages is mapped on its own: releasing it must
// unmap it, which assigning {} does not.
void TestReleaseStorage::vectorsGiveTheirCapacityBack()
{
    std::vector<int32_t> small(1000, 7);
    std::vector<int64_t, HugePageAllocator<int64_t>> mapped(HugePageMemory::hugePage, -1);
    // The empty braces pick the initializer_list assignment, which drops the elements but keeps
    // the buffer.
    small = {};
    QVERIFY(small.capacity() >= 1000);
    releaseStorage(small);
    releaseStorage(mapped);
    QCOMPARE(small.capacity(), size_t(0));
    QCOMPARE(mapped.capacity(), size_t(0));
    QVERIFY(mapped.empty());
}

void TestReleaseStorage::hashedMapsGiveTheirBucketsBack()
{
    std::unordered_map<int64_t, int> map;
    for (int k = 0; k < 5000; ++k)
        map[k] = k;
    // Asked of a new map, as the initial bucket count differs between standard libraries.
    const size_t fresh = std::unordered_map<int64_t, int>().bucket_count();
    releaseStorage(map);
    QVERIFY(map.empty());
    QCOMPARE(map.bucket_count(), fresh);
}

QTEST_MAIN(TestReleaseStorage)
#include "tst_ReleaseStorage.moc"

#include <QFile>
#include <QTest>

#include "core/HugePages.h"

#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {

// The flags /proc/self/smaps gives the mapping that holds address, or an
// empty list where there is none.
QByteArrayList mappingFlags(uintptr_t address)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    bool inside = false;
    for (QByteArray line = maps.readLine(); !line.isEmpty(); line = maps.readLine()) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        bool isStart = false, isEnd = false;
        if (dash > 0 && space > dash) {
            const uintptr_t start = uintptr_t(line.left(dash).toULongLong(&isStart, 16));
            const uintptr_t end = uintptr_t(line.mid(dash + 1, space - dash - 1).toULongLong(&isEnd, 16));
            if (isStart && isEnd) {
                inside = start <= address && address < end;
                continue;
            }
        }
        if (inside && line.startsWith("VmFlags:"))
            return line.mid(8).simplified().split(' ');
    }
    return {};
}

bool largePagesOnAdvice()
{
    QFile setting(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return setting.open(QIODevice::ReadOnly) && !setting.readAll().contains("[never]");
}

} // namespace

class TestHugePages : public QObject
{
    Q_OBJECT
private slots:
    void threadAllocationsComeFromAdvisedMemory();
};

// What a worker allocates after the advice lies in memory marked for large
// pages ("hg"), and so does what it allocates once that is freed again.
void TestHugePages::threadAllocationsComeFromAdvisedMemory()
{
#if !defined(__linux__) || !defined(__GLIBC__)
    QSKIP("large page advice is made for Linux's allocator");
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Their allocator stands in for the C library's: its blocks come from
    // heaps of its own, which the advice never marks, and a freed block is
    // held back from the next malloc to catch uses after the free.
    QSKIP("a sanitizer build allocates through the sanitizer's own heaps, not the C library's");
#endif
    if (!largePagesOnAdvice())
        QSKIP("this system gives no large pages");
    const size_t bytes = size_t(6) << 20;
    const uintptr_t largePage = uintptr_t(2) << 20;
    QByteArrayList first, again;
    std::thread worker([&] {
        HugePages::adviseThreadHeap();
        HugePages::adviseThreadHeap();
        char* block = static_cast<char*>(std::malloc(bytes));
        const uintptr_t inside = (uintptr_t(block) + largePage) & ~(largePage - 1);
        first = mappingFlags(inside);
        std::free(block);
        block = static_cast<char*>(std::malloc(bytes));
        again = mappingFlags((uintptr_t(block) + largePage) & ~(largePage - 1));
        std::free(block);
    });
    worker.join();
    QVERIFY2(first.contains("hg"), first.join(' ').constData());
    QVERIFY2(again.contains("hg"), again.join(' ').constData());
}

QTEST_APPLESS_MAIN(TestHugePages)
#include "tst_HugePages.moc"

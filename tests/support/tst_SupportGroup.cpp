#include <QSignalSpy>
#include <QTest>

#include <thread>

#include "core/ViewStatePort.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

namespace {
SupportPart* addPart(SupportGroup& group, int type, const QVector3D& start, const QVector3D& end)
{
    auto* part = new SupportPart();
    part->type = type;
    part->start = start;
    part->end = end;
    part->sizeStart = 0.5f;
    group.parts.append(part);
    return part;
}

// A joint whose centre sits on a tail tip's start, or one far from any.
void addJoint(SupportGroup& group, bool onTailTip, float x)
{
    if (onTailTip)
        addPart(group, 2, {x, 0, 0}, {x, 0, -1});
    addPart(group, 9, {x, 0, 0.2f}, {x, 0, -0.2f});
}
} // namespace

class TestSupportGroup : public QObject
{
    Q_OBJECT
private slots:
    void loadedJointsDecideTheNumbering_data();
    void loadedJointsDecideTheNumbering();
    void pendingClearIsWaitedFor_data();
    void pendingClearIsWaitedFor();
};

void TestSupportGroup::loadedJointsDecideTheNumbering_data()
{
    QTest::addColumn<int>("joints");
    QTest::addColumn<int>("onTailTips");
    QTest::addColumn<bool>("renumbered");
    QTest::newRow("2 of 4 keep") << 4 << 2 << false;
    QTest::newRow("3 of 5 renumber") << 5 << 3 << true;
    QTest::newRow("2 of 3 renumber") << 3 << 2 << true;
    QTest::newRow("1 of 2 keep") << 2 << 1 << false;
}

void TestSupportGroup::loadedJointsDecideTheNumbering()
{
    QFETCH(int, joints);
    QFETCH(int, onTailTips);
    QFETCH(bool, renumbered);
    SupportGroup group(1);
    for (int i = 0; i < joints; ++i)
        addJoint(group, i < onTailTips, float(10 * i));
    SupportPart* bar = addPart(group, 10, {0, 5, 0}, {1, 5, 0});
    group.normalizeLoadedParts();
    QCOMPARE(bar->type, renumbered ? 9 : 10);
    for (const SupportPart* part : group.parts) {
        if (part != bar && part->type != 2)
            QCOMPARE(part->type, renumbered ? 8 : 9);
    }
}

void TestSupportGroup::pendingClearIsWaitedFor_data()
{
    QTest::addColumn<bool>("viewPaints");
    QTest::newRow("the view's next frame clears") << true;
    QTest::newRow("no frame comes: the job clears") << false;
}

// A job that needs the group empty asks for the frame that does the put-off
// clear, and never waits for it forever.
void TestSupportGroup::pendingClearIsWaitedFor()
{
    QFETCH(bool, viewPaints);
    SupportGroup group(7);
    addPart(group, 3, {0, 0, 5}, {0, 0, 0});
    group.clearPending = true;
    ViewStatePort* view = ViewStatePort::instance();
    std::thread renderThread;
    QMetaObject::Connection frame;
    if (viewPaints) {
        frame = connect(view, &ViewStatePort::updateRequestSig, view,
                        [&] { renderThread = std::thread([&group] { group.clearParts(); }); },
                        Qt::DirectConnection);
    }
    QSignalSpy asked(view, &ViewStatePort::updateRequestSig);
    group.waitForPendingClear(viewPaints ? 5000 : 100);
    if (renderThread.joinable())
        renderThread.join();
    disconnect(frame);
    QCOMPARE(asked.count(), 1);
    QVERIFY(!group.clearPending);
    QVERIFY(group.parts.isEmpty());
}

QTEST_GUILESS_MAIN(TestSupportGroup)
#include "tst_SupportGroup.moc"

#include <QTest>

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

QTEST_GUILESS_MAIN(TestSupportGroup)
#include "tst_SupportGroup.moc"

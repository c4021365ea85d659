/*
 * Checks the braces that tie neighbouring support pillars together. Some tests put pillars into a
 * group and let addCrossBraces() choose the partner and brace it; others hand two axes straight to
 * buildBraceZigzag() to look at the spacing alone. The group's engine is replaced by a stub whose
 * collision answer depends on height only, so each test decides which braces are blocked.
 */
#include <QTest>

#include <cmath>

#include "SupportTestKit.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace {

// Collides every segment that reaches below the height.
class LowCeilingEngine : public SupportEngine
{
public:
    // The raft record plays no part here: the stub reports an empty one and restores nothing.
    std::unique_ptr<float[]> raftFootprintRecord(int, int& size) override
    {
        size = 0;
        return nullptr;
    }
    SupportGroup* restoreRaftFootprint(int, const float*) override { return nullptr; }
    bool segmentCollides(const QVector3D& a, const QVector3D& b, float radius) override
    {
        lastRadius = radius;
        // Only the lower end counts, and an end exactly at the height still passes. The radius is
        // kept for the test to read but does not affect the answer.
        return std::min(a.z(), b.z()) < below;
    }
    // Low enough that nothing collides until a test raises it.
    float below = -1e9f;
    float lastRadius = 0;
};

SupportPart* pillar(SupportGroup& group, const QVector3D& top, const QVector3D& bottom, float radius = 0.5f)
{
    auto* part = new SupportPart(Pillar, top, bottom, radius, radius);
    group.parts.append(part);
    return part;
}

} // namespace

class TestSupportBraces : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void bracesZigZagAtFortyFiveDegrees();
    void farPillarsGetCrossedBraces();
    void shortPillarsGetAtMostTheFinalBrace();
    void partnerMustBeNearVerticalAndFree();
    void bestOverlapWins();
    void collidingBracesAreSkipped();
    void degenerateSizesEndTheZigZag();

private:
    SupportPara* para = nullptr;
    SupportGroup* group = nullptr;
    LowCeilingEngine* engine = nullptr;
};

void TestSupportBraces::init()
{
    // The parameters are a shared instance and some tests change them, so every value relied on is
    // set again before each test.
    para = SupportPara::getInstance();
    para->supportMiddleDiameter = 1.0;
    para->supportConnMinHeight = 2.0;
    para->supportCrossWidth = 20.0;
    para->supportMiddleShape = "Cylinder";
    group = SupportSet::getInstance()->getSupportGroup(9);
    // The group's own engine is deleted before its pointer is overwritten. The fixture keeps a
    // second pointer to the stub to adjust it during a test.
    delete group->engine;
    group->engine = engine = new LowCeilingEngine;
}

void TestSupportBraces::cleanup()
{
    SupportTestKit::clearScene();
}

void TestSupportBraces::bracesZigZagAtFortyFiveDegrees()
{
    SupportPart* a = pillar(*group, {0, 0, 20}, {0, 0, 0}, 0.5f);
    SupportPart* b = pillar(*group, {3, 0, 20}, {3, 0, 0}, 0.4f);
    std::vector<SupportPart*> braces;
    QCOMPARE(group->addCrossBraces(a->start, a->end, a, braces), b);
    QCOMPARE(int(braces.size()), 3);
    for (const SupportPart* brace : braces) {
        QCOMPARE(brace->type, int(Pillar));
        // The brace takes the radius of the thinner pillar, 0.4 rather than 0.5.
        QCOMPARE(brace->sizeStart, 0.4f);
        QVERIFY(std::fabs(std::fabs(brace->start.z() - brace->end.z()) - 3.0f) < 1e-4f);
        QVERIFY(std::fabs(std::fabs(brace->start.x() - brace->end.x()) - 3.0f) < 1e-4f);
    }
    // The collision check runs with a wider radius than the brace itself, 0.6 against 0.4.
    QCOMPARE(engine->lastRadius, 0.6f);
    // From the lower top, down the zig-zag with gaps of 13.5 D - 2 h.
    QVERIFY(std::fabs(braces[0]->start.z() - 19.85f) < 1e-4f);
    QCOMPARE(braces[0]->start.x(), 0.0f);
    // With D = 1 and h = 3 the gap is 13.5 - 6 = 7.5. The first brace drops from 19.85 to 16.85,
    // so the second starts at 9.35 on the other pillar.
    QVERIFY(std::fabs(braces[0]->end.z() - braces[1]->start.z() - 7.5f) < 1e-4f);
    QCOMPARE(braces[1]->start.x(), 3.0f);
    // The last one is moved down to end half a run under the floor (3).
    QVERIFY(std::fabs(braces[2]->end.z() - 1.5f) < 1e-4f);
    QVERIFY(std::fabs(braces[2]->start.z() - 4.5f) < 1e-4f);
    // Two pillars and three braces: the braces are added to the group as well as returned in the
    // list.
    QCOMPARE(group->parts.size(), 5);
}

void TestSupportBraces::farPillarsGetCrossedBraces()
{
    const float radius[2] = {0.5f, 0.5f};
    std::vector<SupportPart*> braces;
    // At a distance of 10 the gap formula gives 13.5 - 20, which is negative, so this pair takes
    // the crossed form instead of a spaced zig-zag.
    group->buildBraceZigzag({0, 0, 40}, {0, 0, 0}, {10, 0, 40}, {10, 0, 0}, radius, braces);
    QVERIFY(braces.size() >= 4);
    QCOMPARE(braces.size() % 2, size_t(0));
    // Each brace comes with its crossing partner; the zig-zag has no gaps.
    for (size_t i = 0; i + 1 < braces.size(); i += 2) {
        QCOMPARE(braces[i]->start.z(), braces[i + 1]->end.z());
        QCOMPARE(braces[i]->end.z(), braces[i + 1]->start.z());
    }
    // Entries come in pairs, so index 2 is the next brace down, starting at the height where the
    // first one ended.
    QCOMPARE(braces[0]->end.z(), braces[2]->start.z());
}

void TestSupportBraces::shortPillarsGetAtMostTheFinalBrace()
{
    // Floor 3, run 3: tops below 3 + 3 + 0.15 build no loop brace.
    const float radius[2] = {0.5f, 0.5f};
    std::vector<SupportPart*> braces;
    group->buildBraceZigzag({0, 0, 6}, {0, 0, 0}, {3, 0, 6}, {3, 0, 0}, radius, braces);
    QCOMPARE(int(braces.size()), 1);
    // Tops at 4 lie below the 4.5 from which a final brace would start. The list still holds the
    // brace from the previous call, so finding it empty also shows that the builder clears it.
    group->buildBraceZigzag({0, 0, 4}, {0, 0, 0}, {3, 0, 4}, {3, 0, 0}, radius, braces);
    QVERIFY(braces.empty());
}

void TestSupportBraces::partnerMustBeNearVerticalAndFree()
{
    SupportPart* a = pillar(*group, {0, 0, 20}, {0, 0, 0});
    // Well within the width limit of 20, so it is the lean of 0.5 that rules it out.
    SupportPart* slanted = pillar(*group, {2, 0, 20}, {2.5f, 0, 0});
    SupportPart* selected = pillar(*group, {1, 0, 20}, {1, 0, 0});
    // Upright and closest of all, but a selected pillar is not free to be a partner.
    group->selection.append(selected);
    std::vector<SupportPart*> braces;
    QVERIFY(!group->addCrossBraces(a->start, a->end, a, braces));
    SupportPart* far = pillar(*group, {3, 0, 20}, {3, 0, 0});
    para->supportCrossWidth = 2.9;
    QVERIFY(!group->addCrossBraces(a->start, a->end, a, braces));
    QVERIFY(braces.empty());
    // The limit is inclusive: a pillar exactly 3 away is accepted.
    para->supportCrossWidth = 3.0;
    QCOMPARE(group->addCrossBraces(a->start, a->end, a, braces), far);
    Q_UNUSED(slanted)
}

void TestSupportBraces::bestOverlapWins()
{
    SupportPart* a = pillar(*group, {0, 0, 20}, {0, 0, 0});
    // Nearer than the tall pillar, 2 against 4, but it shares only 8 of the height instead of 20.
    // Shared height outweighs distance.
    pillar(*group, {2, 0, 8}, {2, 0, 0});
    SupportPart* tall = pillar(*group, {0, 4, 20}, {0, 4, 0});
    std::vector<SupportPart*> braces;
    QCOMPARE(group->addCrossBraces(a->start, a->end, a, braces), tall);
}

void TestSupportBraces::collidingBracesAreSkipped()
{
    const float radius[2] = {0.5f, 0.5f};
    std::vector<SupportPart*> all, kept;
    group->buildBraceZigzag({0, 0, 20}, {0, 0, 0}, {3, 0, 20}, {3, 0, 0}, radius, all);
    // The braces end at 16.85, 6.35 and 1.5, so a ceiling of 10 leaves only the first.
    engine->below = 10;
    group->buildBraceZigzag({0, 0, 20}, {0, 0, 0}, {3, 0, 20}, {3, 0, 0}, radius, kept);
    QCOMPARE(int(kept.size()), 1);
    QCOMPARE(kept[0]->start, all[0]->start);
    // Now only the last brace, ending at 1.5, is blocked. A skipped brace does not stop or shift
    // the others.
    engine->below = 2;
    group->buildBraceZigzag({0, 0, 20}, {0, 0, 0}, {3, 0, 20}, {3, 0, 0}, radius, kept);
    QCOMPARE(kept.size(), all.size() - 1);
}

void TestSupportBraces::degenerateSizesEndTheZigZag()
{
    // With no diameter the gap formula cannot give a positive gap, so the descent depends on the
    // run between the pillars alone.
    para->supportMiddleDiameter = 0;
    const float radius[2] = {0.5f, 0.5f};
    std::vector<SupportPart*> braces;
    // Two pillars on one axis: nothing to run between, nothing to come down by.
    group->buildBraceZigzag({0, 0, 20}, {0, 0, 0}, {0, 0, 20}, {0, 0, 0}, radius, braces);
    QVERIFY(braces.empty());
    // A run of 3 still gives each brace a drop, so braces are built even with a zero diameter.
    group->buildBraceZigzag({0, 0, 20}, {0, 0, 0}, {3, 0, 20}, {3, 0, 0}, radius, braces);
    QVERIFY(!braces.empty());
}

QTEST_MAIN(TestSupportBraces)
#include "tst_SupportBraces.moc"

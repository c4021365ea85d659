/*
 * Builds support parts beside a block model and checks their meshes, colours and contacts with the
 * block. The mesh tests go through addPart, which takes its shapes and any radii not given from
 * the shared parameters; the contact tests mostly append parts made by hand, so that they control
 * every size. A contact comes from the part's stored one, from the engine's crossing grid or from
 * a search of the model's triangles, and the cell and record indices tell which. init sets the
 * parameters and the scene before each test and cleanup clears the scene after it.
 */
#include <QRegularExpression>
#include <QTest>

#include <cmath>
#include <limits>

#include "MeshChecks.h"
#include "MeshGenerators.h"
#include "SupportTestKit.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "support/CrossingGrid.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"

namespace {

// The part's vertices nearest to a point on its axis, by their distance
// from the axis: the radius of the part at that end.
float radiusNear(SupportPart* part, const QVector3D& at)
{
    // Needs two separate ends: for coincident ones the axis is zero and each vertex would count as
    // equally near.
    const QVector3D axis = (part->start - part->end).normalized();
    float best = std::numeric_limits<float>::max();
    float radius = 0;
    for (const MeshElement* e : part->mesh.elements)
        for (const QVector3D& v : e->_m_vertexDat) {
            // The offset from the point is split into its distance along the axis and the part
            // square to it, whose length is the radius.
            const float along = std::fabs(QVector3D::dotProduct(v - at, axis));
            const QVector3D off = (v - at) - QVector3D::dotProduct(v - at, axis) * axis;
            // A vertex nearer by more than 1e-4 starts a new ring and drops the radius found so
            // far.
            if (along < best - 1e-4f) {
                best = along;
                radius = off.length();
            } else if (along < best + 1e-4f) {
                // Vertices within 1e-4 belong to the same ring and the largest radius counts, so a
                // vertex on the axis at that end does not pull the result to 0.
                radius = std::max(radius, off.length());
            }
        }
    return radius;
}

int vertexCount(const SupportPart* part)
{
    int n = 0;
    for (const MeshElement* e : part->mesh.elements)
        n += e->vertexCount();
    return n;
}

// An engine whose crossing grid the test fills.
class GridEngine : public SupportEngine
{
public:
    std::unique_ptr<float[]> raftFootprintRecord(int, int& size) override
    {
        size = 0;
        return nullptr;
    }
    SupportGroup* restoreRaftFootprint(int, const float*) override { return nullptr; }
    // Not owning: the grid lives in the engine.
    std::shared_ptr<const CrossingGrid> crossingGrid() const override
    {
        // The aliasing constructor with an empty owner gives a non-null pointer without a
        // reference count. It never deletes the grid and is valid only while the engine lives.
        return std::shared_ptr<const CrossingGrid>(std::shared_ptr<const CrossingGrid>(), &grid);
    }
    // A quarter of the length, whatever the origin and direction, so a clearance taken from here
    // shows which length was asked for.
    double rayHitDistance(float length, const QVector3D&, const QVector3D&) override { return length / 4; }
    CrossingGrid grid;
};

} // namespace

class TestSupportPart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void partsAreClosedAndSpanTheirEnds_data();
    void partsAreClosedAndSpanTheirEnds();
    void coincidentEndsGetTheMinimumLength();
    void smallRadiusDifferencesStayUntapered();
    void basesWidenAtTheTop_data();
    void basesWidenAtTheTop();
    void cylinderTemplateFollowsDensity_data();
    void cylinderTemplateFollowsDensity();
    void uprightFlatBarsTurnByKind();
    void unknownTypesBuildNothing();
    void unusableRadiiBuildNothing();
    void highlightColours();

    void onlyTipsAndSmallPillarsHaveContacts();
    void meshSearchReachesByTipSize_data();
    void meshSearchReachesByTipSize();
    void failedSearchIsNotRepeated();
    void storedContactIsFinal();
    void gridSearchFindsTheSurfaceRecord();

private:
    // Set anew by init, and to be used only until cleanup clears the scene.
    SupportGroup* group = nullptr;
    SupportPara* para = nullptr;
    Model* model = nullptr;
};

void TestSupportPart::init()
{
    // The parameters are a singleton that outlives each test. Whatever a test here changes must be
    // set again in this list, or the next test inherits it.
    para = SupportPara::getInstance();
    para->supportDensity = 50;
    para->supportTipShape = "Cone";
    para->supportTipUpDiameter = 0.4;
    para->supportTipDownDiameter = 0.8;
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 1.0;
    para->supportMiddleSmallPillarDiameter = 0.6;
    para->supportBottomShape = "Cone";
    para->supportBottomDiameter = 4.0;
    para->supportBottomThickness = 1.0;
    model = new Model("block.stl");
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    // The mesh is completed before the bounding box is taken from it, and the model joins the set
    // before its support group is asked for by id.
    model->_m_mesh.finishBuilding();
    model->updateBoundingBox();
    ModelSet::getInstance()->addModel(model);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
}

void TestSupportPart::cleanup()
{
    // Qt Test calls this after a failed test too, so a failure leaves no scene to the next one.
    SupportTestKit::clearScene();
}

void TestSupportPart::partsAreClosedAndSpanTheirEnds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<QVector3D>("end");
    const QVector3D top(1, 2, 8), slanted(3, 1, 5);
    // Nine kinds in two positions give 18 rows. The flat bars and the raft piece have tests of
    // their own below.
    for (int type : {TopTip, TailTip, Pillar, PillarFoot, Base, TopBall, TailBall, Joint, SmallPillar}) {
        QTest::addRow("type %d upright", type) << type << top << QVector3D(1, 2, 5);
        QTest::addRow("type %d slanted", type) << type << top << slanted;
    }
}

void TestSupportPart::partsAreClosedAndSpanTheirEnds()
{
    QFETCH(int, type);
    QFETCH(QVector3D, start);
    QFETCH(QVector3D, end);
    SupportPart* part = group->addPart(type, start, end);
    QVERIFY(part);
    QVERIFY(group->parts.contains(part));
    QVERIFY(part->dirty);
    const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(part->mesh);
    // No border edge and no misoriented one mean a closed surface with one consistent orientation.
    // An inside-out mesh would pass both, which is why the signed volume must be positive as well.
    QCOMPARE(edges.border, 0);
    QCOMPARE(edges.misoriented, 0);
    QVERIFY(MeshChecks::signedVolume(part->mesh) > 0);
    // The template's ends reach the two points along the axis.
    const QVector3D axis = (start - end).normalized();
    // Distances run along the axis from the end point, so the lowest must be 0 and the highest the
    // length: 3 for the upright parts, about 3.742 for the slanted ones.
    float highest = -1e9f, lowest = 1e9f;
    for (const MeshElement* e : part->mesh.elements)
        for (const QVector3D& v : e->_m_vertexDat) {
            const float along = QVector3D::dotProduct(v - end, axis);
            highest = std::max(highest, along);
            lowest = std::min(lowest, along);
        }
    const float length = start.distanceToPoint(end);
    QVERIFY(std::fabs(highest - length) < 1e-4f);
    QVERIFY(std::fabs(lowest) < 1e-4f);
    // Half the diameters set in init: 0.4 gives 0.2 at the start and 0.8 gives 0.4 at the end.
    if (type == TopTip) {
        QVERIFY(std::fabs(radiusNear(part, start) - 0.2f) < 1e-4f);
        QVERIFY(std::fabs(radiusNear(part, end) - 0.4f) < 1e-4f);
    }
}

void TestSupportPart::coincidentEndsGetTheMinimumLength()
{
    // Two equal points give no direction. The pillar still stands along z, 0.001 high and centred
    // on the point, from 2.9995 to 3.0005, with its full diameter of 1.
    SupportPart* part = group->addPart(Pillar, {1, 2, 3}, {1, 2, 3});
    QVERIFY(part);
    QVector3D min, max;
    part->mesh.boundingBox(&min, &max);
    QVERIFY(std::fabs((max.z() - min.z()) - 0.001f) < 1e-6f);
    QVERIFY(std::fabs((max.z() + min.z()) / 2 - 3.0f) < 1e-5f);
    QVERIFY(std::fabs((max.x() - min.x()) - 1.0f) < 1e-5f);
}

// 0.5 and 0.5019 differ by 0.0019, so both ends must come out alike, whichever radius is taken.
// 0.3 and 0.5 differ by 0.2 and each end keeps its own.
void TestSupportPart::smallRadiusDifferencesStayUntapered()
{
    // Differences up to 0.002 are taken as none.
    SupportPart* even = group->addPart(Pillar, {0, 0, 6}, {0, 0, 2}, true, 0.5f, 0.5019f);
    SupportPart* tapered = group->addPart(Pillar, {4, 0, 6}, {4, 0, 2}, true, 0.3f, 0.5f);
    QVERIFY(even && tapered);
    QVERIFY(std::fabs(radiusNear(even, even->start) - radiusNear(even, even->end)) < 1e-5f);
    QVERIFY(std::fabs(radiusNear(tapered, tapered->start) - 0.3f) < 1e-4f);
    QVERIFY(std::fabs(radiusNear(tapered, tapered->end) - 0.5f) < 1e-4f);
}

void TestSupportPart::basesWidenAtTheTop_data()
{
    // sizeEnd is half the diameter: 4 gives 2 and 1 gives 0.5.
    QTest::addColumn<QString>("shape");
    QTest::addColumn<double>("diameter");
    QTest::addColumn<float>("sizeStart");
    QTest::addColumn<float>("sizeEnd");
    QTest::addColumn<int>("vertices");
    QTest::newRow("cone") << "Cone" << 4.0 << 0.3f << 2.0f << 34;
    QTest::newRow("cone at the floor") << "Cone" << 1.0 << 0.1f << 0.5f << 34;
    QTest::newRow("none is a skate") << "None" << 4.0 << 0.3f << 2.0f << 8;
    // The cylinder base has 66 vertices at density 50, where a cylinder pillar has 34.
    QTest::newRow("cylinder") << "Cylinder" << 4.0 << 2.0f << 2.0f << 66;
}

void TestSupportPart::basesWidenAtTheTop()
{
    QFETCH(QString, shape);
    QFETCH(double, diameter);
    QFETCH(float, sizeStart);
    QFETCH(float, sizeEnd);
    QFETCH(int, vertices);
    // Both have to be set before addPart, which reads them while it builds the base.
    para->supportBottomShape = shape;
    para->supportBottomDiameter = diameter;
    SupportPart* base = group->addPart(Base, {0, 0, 1}, {0, 0, 0});
    QVERIFY(base);
    // For a base the sizes run against the points: sizeStart is the radius at the lower point,
    // end, and sizeEnd the radius at the upper point, start. The radius checks below are crossed
    // for that reason.
    QCOMPARE(base->sizeStart, sizeStart);
    QCOMPARE(base->sizeEnd, sizeEnd);
    QCOMPARE(vertexCount(base), vertices);
    // Widest at its upper point; a cube's corners stand on the circle.
    QVERIFY(std::fabs(radiusNear(base, base->start) - sizeEnd) < 1e-4f);
    QVERIFY(std::fabs(radiusNear(base, base->end) - sizeStart) < 1e-4f);
}

void TestSupportPart::cylinderTemplateFollowsDensity_data()
{
    QTest::addColumn<double>("density");
    QTest::addColumn<QString>("middle");
    QTest::addColumn<int>("vertices");
    // The change from 66 to 34 vertices lies between -2 and -1, with -1 already on the rough side.
    // The prism's 18 come from the shape, at the same density as the rough cylinder.
    QTest::newRow("fine") << -2.0 << "Cylinder" << 66;
    QTest::newRow("rough at -1") << -1.0 << "Cylinder" << 34;
    QTest::newRow("rough") << 50.0 << "Cylinder" << 34;
    QTest::newRow("prism") << 50.0 << "Prism" << 18;
}

void TestSupportPart::cylinderTemplateFollowsDensity()
{
    QFETCH(double, density);
    QFETCH(QString, middle);
    QFETCH(int, vertices);
    para->supportDensity = density;
    para->supportMiddleShape = middle;
    SupportPart* pillar = group->addPart(Pillar, {0, 0, 5}, {0, 0, 1});
    QVERIFY(pillar);
    QCOMPARE(vertexCount(pillar), vertices);
}

void TestSupportPart::uprightFlatBarsTurnByKind()
{
    para->supportTipUpDiameter = 2.0; // bars of radius 1.2
    SupportPart* minus = group->addPart(FlatBarMinus, {0, 0, 4}, {0, 0, 0});
    SupportPart* plus = group->addPart(FlatBarPlus, {0, 0, 4}, {0, 0, 0});
    QVERIFY(minus && plus);
    QCOMPARE(minus->sizeStart, 1.2f);
    QVector3D min, max;
    minus->mesh.boundingBox(&min, &max);
    // The cube spans 2 r k across and is squeezed to a fifth in y.
    const float across = 2 * 1.2f * float(M_SQRT1_2);
    // About 1.697 along x and 0.339 along y for the minus bar.
    QVERIFY(std::fabs((max.x() - min.x()) - across) < 1e-4f);
    QVERIFY(std::fabs((max.y() - min.y()) - across * 0.2f) < 1e-4f);
    plus->mesh.boundingBox(&min, &max);
    // The plus bar is the same box with x and y exchanged, so a plus and a minus at one place form
    // a cross.
    QVERIFY(std::fabs((max.y() - min.y()) - across) < 1e-4f);
    QVERIFY(std::fabs((max.x() - min.x()) - across * 0.2f) < 1e-4f);
}

void TestSupportPart::unknownTypesBuildNothing()
{
    // The expected warning must be announced before the call. The test also fails if it never
    // comes, so the text, with the type number at its end, is part of what is checked.
    QTest::ignoreMessage(QtWarningMsg, "ERROR: undefined support type ... 6");
    QVERIFY(!group->addPart(RaftPiece, {0, 0, 1}, {0, 0, 0}));
    QTest::ignoreMessage(QtWarningMsg, "ERROR: undefined support type ... 13");
    QVERIFY(!group->addPart(13, {0, 0, 1}, {0, 0, 0}));
    // A refused part must not leave an entry in the group, not even a null one.
    QVERIFY(group->parts.isEmpty());
}

void TestSupportPart::unusableRadiiBuildNothing()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be built"));
    // NaN has a case of its own because each ordered comparison with it is false, so a plain test
    // for r <= 0 would let it through.
    QVERIFY(!group->addPart(Pillar, {0, 0, 1}, {0, 0, 0}, true, std::nanf(""), 0.5f));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be built"));
    QVERIFY(!group->addPart(Pillar, {0, 0, 1}, {0, 0, 0}, true, 0.5f, 0.0f));
    QVERIFY(group->parts.isEmpty());
}

void TestSupportPart::highlightColours()
{
    SupportPart* part = group->addPart(Pillar, {0, 0, 2}, {0, 0, 0});
    QVERIFY(part);
    SupportSet* editor = SupportSet::getInstance();
    // Packs the colour's 0 to 1 components as 0xRRGGBB. Rounding matters: 140 / 255 times 255 may
    // land just under 140, and cutting it off would give 139.
    auto rgb = [&] {
        return (qRound(part->color[0] * 255) << 16) | (qRound(part->color[1] * 255) << 8) | qRound(part->color[2] * 255);
    };
    editor->state = "delete";
    // Cleared first, so that the dirty flag checked below can only come from the highlight.
    part->setDirty(false);
    part->setHighlighted();
    QCOMPARE(rgb(), 0x8C3232);
    QVERIFY(part->isHighlighted() && part->dirty && part->mesh.elements[0]->_m_needUpload);
    // Without an argument the editor's state picks the colour: 0x8C3232 for "delete", 0x33CC33 for
    // "edit". A colour passed in wins over the state.
    editor->state = "edit";
    part->setHighlighted();
    QCOMPARE(rgb(), 0x33CC33);
    part->setHighlighted(0x102030);
    QCOMPARE(rgb(), 0x102030);
    part->clearHighlight();
    QVERIFY(!part->isHighlighted());
    QCOMPARE(quint32(rgb()), editor->supportColorRgb);
    // The editor is shared by all tests, so its state is set to "add" again.
    editor->state = "add";
}

void TestSupportPart::onlyTipsAndSmallPillarsHaveContacts()
{
    // The pillar's start touches the block's underside, so it is the kind and not the distance
    // that denies the contact.
    SupportPart* pillar = group->addPart(Pillar, {5, 5, 0}, {5, 5, -3});
    ModelContact contact;
    // Starting at 7 shows that the call itself writes -1 to both, even when there is no contact.
    int cell = 7, record = 7;
    QVERIFY(!pillar->contactPoint(contact, model, cell, record));
    QCOMPARE(cell, -1);
    QCOMPARE(record, -1);
    // No search was made, so none may be marked as failed.
    QVERIFY(!pillar->contactFailed);
}

void TestSupportPart::meshSearchReachesByTipSize_data()
{
    QTest::addColumn<float>("sizeStart");
    QTest::addColumn<QVector3D>("start");
    QTest::addColumn<QVector3D>("end");
    QTest::addColumn<bool>("found");
    // The block's underside is z = 0; the reach is 2 x sizeStart within
    // 0.1 .. 1 either side of the start.
    QTest::newRow("small tip in reach") << 0.02f << QVector3D(5, 5, -0.09f) << QVector3D(5, 5, -3) << true;
    // 2 x 0.02 is 0.04, raised to 0.1: the underside is found from 0.09 below and missed from
    // 0.15.
    QTest::newRow("small tip out of reach") << 0.02f << QVector3D(5, 5, -0.15f) << QVector3D(5, 5, -3) << false;
    // 2 x 2.0 is 4, cut to 1: 0.9 is in reach and 1.1 is not.
    QTest::newRow("large tip in reach") << 2.0f << QVector3D(5, 5, -0.9f) << QVector3D(5, 5, -3) << true;
    QTest::newRow("large tip out of reach") << 2.0f << QVector3D(5, 5, -1.1f) << QVector3D(5, 5, -3) << false;
    // The start lies 0.2 inside the block with a reach of 0.4. Without a direction of its own the
    // search goes along z and meets the underside.
    QTest::newRow("coincident ends search down") << 0.2f << QVector3D(5, 5, 0.2f) << QVector3D(5, 5, 0.2f) << true;
    // The axis leans 45 degrees, so the underside is about 0.141 away along it, within the reach
    // of 0.4.
    QTest::newRow("slanted") << 0.2f << QVector3D(5, 5, -0.1f) << QVector3D(7, 5, -2.1f) << true;
}

void TestSupportPart::meshSearchReachesByTipSize()
{
    QFETCH(float, sizeStart);
    QFETCH(QVector3D, start);
    QFETCH(QVector3D, end);
    QFETCH(bool, found);
    // Built by hand because the row's sizeStart decides the reach.
    auto* tip = new SupportPart(TopTip, start, end, sizeStart, 0.4f);
    group->appendPart(tip);
    ModelContact contact;
    int cell = 0, record = 0;
    QCOMPARE(tip->contactPoint(contact, model, cell, record), found);
    // -1 says that the triangles answered and not a grid cell, for a hit as well as for a miss.
    QCOMPARE(cell, -1);
    QCOMPARE(tip->contactFailed, !found);
    if (!found)
        return;
    QVERIFY(std::fabs(contact.point.z()) < 1e-5f);
    QCOMPARE(contact.normal, QVector3D(0, 0, -1));
    // The block's mean size is 10: the engine is asked 2 mm behind it.
    QCOMPARE(contact.clearance, 2.0f);
    // The search fills the caller's contact but does not keep it in the part.
    QVERIFY(!tip->contactValid);
}

void TestSupportPart::failedSearchIsNotRepeated()
{
    auto* tip = new SupportPart(TopTip, {5, 5, -2}, {5, 5, -4}, 0.2f, 0.4f);
    group->appendPart(tip);
    ModelContact contact;
    int cell, record;
    QVERIFY(!tip->contactPoint(contact, model, cell, record));
    // From here the block would be in reach: 0.05 against 0.4. The second call still fails,
    // because writing start directly leaves the failed mark in place.
    tip->start = QVector3D(5, 5, -0.05f);
    QVERIFY(!tip->contactPoint(contact, model, cell, record));
}

void TestSupportPart::storedContactIsFinal()
{
    // A search from this start would find the underside at z = 0. The stored point (1, 2, 3) comes
    // back instead, so no search replaces it.
    auto* tip = new SupportPart(SmallPillar, {5, 5, -0.05f}, {5, 5, -4}, 0.2f, 0.2f);
    group->appendPart(tip);
    ModelContact stored;
    stored.point = QVector3D(1, 2, 3);
    stored.clearance = 0.5f;
    tip->setModelContact(stored);
    ModelContact contact;
    int cell = 3, record = 3;
    QVERIFY(tip->contactPoint(contact, model, cell, record));
    QCOMPARE(contact.point, stored.point);
    QCOMPARE(contact.clearance, 0.5f);
    QCOMPARE(cell, -1);
    QCOMPARE(record, -1);
}

void TestSupportPart::gridSearchFindsTheSurfaceRecord()
{
    auto* engine = new GridEngine;
    CrossingGrid& grid = engine->grid;
    grid.cx = grid.cy = 1;
    grid.nx = grid.ny = 10;
    grid.cells.resize(100);
    CrossingRecord surface;
    surface.lowZ = -0.1f;
    surface.highZ = 0.1f;
    surface.point = QVector3D(5.5f, 5.5f, 0.01f);
    surface.normal = QVector3D(0, 0, -1);
    surface.kind = 1;
    CrossingRecord inside;
    inside.lowZ = 2;
    inside.highZ = 5;
    inside.kind = 2;
    // The tip at (5.5, 5.5) is answered from cell 55 = 5 x 10 + 5. The surface is record 0 in it,
    // the index expected below.
    grid.cells[55] = {surface, inside};
    // The group holds its engine by a raw pointer, so the old one is deleted before the new one
    // takes its place.
    delete group->engine;
    group->engine = engine;

    // The start is 2 above the underside and the reach by size is just 0.4, so the triangles alone
    // could not give this contact.
    auto* tip = new SupportPart(TopTip, {5.5f, 5.5f, 2}, {5.5f, 5.5f, -6}, 0.2f, 0.4f);
    group->appendPart(tip);
    ModelContact contact;
    int cell = 0, record = 0;
    QVERIFY(tip->contactPoint(contact, model, cell, record));
    QCOMPARE(cell, 55);
    QCOMPARE(record, 0);
    QCOMPARE(contact.point, surface.point);
    QCOMPARE(contact.clearance, 3.0f);
    // Outside the grid the triangles answer.
    auto* outside = new SupportPart(TopTip, {-5, 5, -0.05f}, {-5, 5, -2}, 0.2f, 0.4f);
    group->appendPart(outside);
    // The start is 0.05 below the height of the underside, but at x = -5 there is no block above
    // it. The index goes from 55 back to -1 and the miss is remembered.
    QVERIFY(!outside->contactPoint(contact, model, cell, record));
    QCOMPARE(cell, -1);
    QVERIFY(outside->contactFailed);
}

QTEST_MAIN(TestSupportPart)
#include "tst_SupportPart.moc"

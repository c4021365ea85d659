// Whole supports built from a table of tip points under a block: their
// meshes, where they meet the model and the plate, and how they slice.
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "MeshChecks.h"
#include "MeshGenerators.h"
#include "SupportTestKit.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/PathUtils.h"
#include "slicer/SliceLayer.h"
#include "slicer/SliceRunSettings.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/RaftBuilder.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

namespace {

// Builds five supports under a block and checks them first as meshes with contacts and footing,
// then as sliced contours and layer images. The parts are placed in the model's frame, and the
// slicing test adds position and lift to get world heights. Its expected areas come from the
// pillars' own facets, not from an ideal circle. The plate and image sizes feed both the slicer
// settings and the pixel helpers, so both agree on the scale.
constexpr float plateWidth = 100.0f, plateDepth = 60.0f;
constexpr int imageWidth = 2000, imageHeight = 1200; // 0.05 mm pixels
constexpr float lift = 8.0f;

// Tip points on the block's underside, relative to its corner.
const QVector2D tipTable[] = {{1.5f, 1.5f}, {8.0f, 2.0f}, {5.0f, 5.0f}, {2.0f, 8.5f}, {8.5f, 8.5f}};

SliceRunSettings printer()
{
    SliceRunSettings s;
    s.machineWidth = plateWidth;
    s.machineDepth = plateDepth;
    s.machineHeight = 200;
    s.resolutionX = imageWidth;
    s.resolutionY = imageHeight;
    s.current.layerHeight = 0.1;
    s.current.maxGreyLevel = 255;
    s.current.bAntiAliasing = true;
    // Filled after s.current and machineHeight are set, so that the walk carries the same profile
    // and build height.
    auto walk = std::make_shared<LayerWalkInputs>();
    walk->currentProfile = walk->defaultProfile = "current";
    walk->profiles["current"] = s.current;
    walk->buildHeight = s.machineHeight;
    s.walk = walk;
    return s;
}

double contourArea(const std::vector<SliceContour*>& contours)
{
    double a = 0;
    for (const SliceContour* c : contours)
        a += printerHelper::polygonArea(c->points);
    return a;
}

// Turns grey into plate area in mm²: a full pixel (255) counts 0.05 × 0.05 = 0.0025, a half-grey
// one about half of that.
double imageArea(const short* image)
{
    double sum = 0;
    for (int i = 0; i < imageWidth * imageHeight; ++i)
        sum += image[i];
    return sum / 255.0 * (plateWidth / imageWidth) * (plateDepth / imageHeight);
}

// World x and y start at the plate's centre while row 0 is its +y edge, so y is flipped: (0, 0)
// reads column 1000, row 600. The point must lie inside the plate to give a valid index.
short pixelAt(const short* image, float x, float y)
{
    const int col = int((x + plateWidth / 2) / (plateWidth / imageWidth));
    const int row = int((plateDepth / 2 - y) / (plateDepth / imageHeight));
    return image[row * imageWidth + col];
}

// The area of a vertical prism's cross-section: the polygon of its top ring.
double ringArea(const SupportPart* pillar)
{
    const QVector3D axis = pillar->start;
    std::vector<QVector2D> ring;
    // Gathers the corners at the top height and leaves out any on the axis, which would pull the
    // outline in to the centre.
    for (const MeshElement* e : pillar->mesh.elements)
        for (const QVector3D& v : e->_m_vertexDat)
            if (std::fabs(v.z() - axis.z()) < 1e-4f && QVector2D(v - axis).length() > 1e-4f)
                ring.push_back(QVector2D(v - axis));
    // Sorting by angle gives a counter-clockwise outline, provided the section is star-shaped
    // about the axis, and puts the copies of a shared corner side by side for unique().
    std::sort(ring.begin(), ring.end(), [](const QVector2D& a, const QVector2D& b) {
        return std::atan2(a.y(), a.x()) < std::atan2(b.y(), b.x());
    });
    ring.erase(std::unique(ring.begin(), ring.end(),
                           [](const QVector2D& a, const QVector2D& b) { return (a - b).length() < 1e-5f; }),
               ring.end());
    // Shoelace sum, positive for this order; the modulo closes the ring. A copy left over at the
    // ±180° seam adds next to nothing, and an empty ring gives 0.
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const QVector2D& p = ring[i];
        const QVector2D& q = ring[(i + 1) % ring.size()];
        a += 0.5 * (double(p.x()) * q.y() - double(q.x()) * p.y());
    }
    return a;
}

} // namespace

class TestSupportStructure : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tipTableBuildsGroundedClosedSupports_data();
    void tipTableBuildsGroundedClosedSupports();
    void slicedSupportsMatchThePillarSections();

private:
    // One top tip, pillar and (on the plate) base under each table point.
    void buildFromTable(bool onRaft);

    SupportPara* para = nullptr;
    Model* model = nullptr;
    SupportGroup* group = nullptr;
    // Underside of the block and the platform, in the model's frame.
    float underside = 0;
    float platform = 0;
    QVector3D corner;
};

// Qt Test calls this before each data row. SupportPara is a shared instance, so raftShape has to
// go back to None here after the raft row has changed it.
void TestSupportStructure::init()
{
    para = SupportPara::getInstance();
    para->supportDensity = 50;
    para->supportTipShape = "Cone";
    para->supportTipUpDiameter = 0.4;
    para->supportTipDownDiameter = 0.8;
    para->supportTipLength = 2.0;
    para->supportTipTouchDepth = 0.3;
    para->supportMiddleShape = "Cylinder";
    para->supportMiddleDiameter = 2.0;
    para->supportBottomShape = "Cone";
    para->supportBottomDiameter = 4.0;
    para->supportBottomThickness = 1.0;
    para->raftThickness = 0.5;
    para->raftShape = "None";
    model = new Model("block.stl");
    MeshGenerators::addTo(model->_m_mesh, MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    model->finishMeshUpdate(false, false);
    model->_m_lift = lift;
    ModelSet::getInstance()->addModel(model);
    group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    QVector3D min, max;
    model->_m_mesh.boundingBox(&min, &max);
    corner = min;
    underside = min.z();
    // World z is local z plus position and lift, so the plate at world 0 lies at minus both:
    // position 0 and lift 8 give -8. The lift must be set by now.
    platform = -model->_m_position.z() - model->_m_lift;
}

void TestSupportStructure::cleanup()
{
    SupportTestKit::clearScene();
}

void TestSupportStructure::buildFromTable(bool onRaft)
{
    const float depth = float(para->supportTipTouchDepth);
    const float tipBottom = underside - float(para->supportTipLength);
    // On a raft the pillar runs down to the plate and gets no base; otherwise it stops 1 mm higher
    // and the base fills that gap.
    const float pillarBottom = onRaft ? platform : platform + float(para->supportBottomThickness);
    for (const QVector2D& at : tipTable) {
        const QVector2D xy = at + QVector2D(corner);
        // Each part starts exactly where the one above ends; the grounding check pairs a pillar
        // with its base by that shared point.
        QVERIFY(group->addPart(TopTip, QVector3D(xy, underside + depth), QVector3D(xy, tipBottom)));
        QVERIFY(group->addPart(Pillar, QVector3D(xy, tipBottom), QVector3D(xy, pillarBottom)));
        if (!onRaft)
            QVERIFY(group->addPart(Base, QVector3D(xy, pillarBottom), QVector3D(xy, platform)));
    }
    if (onRaft) {
        RaftBuilder().build(model, false, 10000);
        group->collectRaftOutlines();
    }
}

void TestSupportStructure::tipTableBuildsGroundedClosedSupports_data()
{
    QTest::addColumn<bool>("onRaft");
    QTest::newRow("on the plate") << false;
    QTest::newRow("on a bottom-connected raft") << true;
}

void TestSupportStructure::tipTableBuildsGroundedClosedSupports()
{
    QFETCH(bool, onRaft);
    if (onRaft)
        para->raftShape = "Bottom connected";
    buildFromTable(onRaft);
    // Tip and pillar, plus a base on the plate: at least 15 parts there and 10 on the raft, which
    // may add pieces of its own.
    const int perSupport = onRaft ? 2 : 3;
    QVERIFY(group->parts.size() >= perSupport * int(std::size(tipTable)));

    const float depth = float(para->supportTipTouchDepth);
    int tips = 0;
    for (SupportPart* part : group->parts) {
        const MeshChecks::EdgeReport edges = MeshChecks::edgeReport(part->mesh);
        // Checked ahead of the volume, since a signed volume means something only for a closed,
        // consistently wound mesh.
        QCOMPARE(edges.border, 0);
        QCOMPARE(edges.misoriented, 0);
        // Degenerate raft markers aside, every shell encloses volume.
        if (part->type != RaftPiece)
            QVERIFY(MeshChecks::signedVolume(part->mesh) > 0);
        const Box3f& box = part->boundingBox();
        if (part->type == TopTip) {
            ++tips;
            // Into the model, no deeper than the contact depth.
            QVERIFY(box.maxZ > underside);
            QVERIFY(box.maxZ <= underside + depth + 1e-4f);
            ModelContact contact;
            int cell = 0, record = 0;
            QVERIFY(part->contactPoint(contact, model, cell, record));
            // The tip starts 0.3 mm above the underside, where the contact lies, so a contact
            // straight below it is just 0.3 mm away; 1e-4 absorbs float rounding.
            QVERIFY(contact.point.distanceToPoint(part->start) <= depth + 1e-4f);
            QVERIFY(std::fabs(contact.point.z() - underside) < 1e-4f);
        }
        // Nothing reaches below the plate.
        QVERIFY(box.minZ >= platform - 1e-4f);
    }
    QCOMPARE(tips, int(std::size(tipTable)));

    QVERIFY(group->reachesPlatform());
    for (const SupportPart* part : group->parts) {
        if (part->type != Pillar)
            continue;
        const QVector2D foot(part->end);
        if (onRaft) {
            QVERIFY(group->pointInRaftOutline(foot));
            QVERIFY(std::fabs(part->end.z() - platform) < 1e-4f);
        } else {
            // The base under the pillar ends on the plate.
            bool standing = false;
            for (const SupportPart* base : group->parts)
                standing = standing
                           || (base->type == Base && base->start.distanceToPoint(part->end) < 1e-4f
                               && std::fabs(base->end.z() - platform) < 1e-4f);
            QVERIFY(standing);
        }
    }
}

void TestSupportStructure::slicedSupportsMatchThePillarSections()
{
    buildFromTable(false);
    double sections = 0;
    double perimeters = 0;
    for (const SupportPart* part : group->parts)
        if (part->type == Pillar) {
            sections += ringArea(part);
            // Uses sizeStart as a radius. A circle is longer than the facets inscribed in it, so
            // the pixel allowance below does not come out too small.
            perimeters += 2 * M_PI * double(part->sizeStart);
        }
    QVERIFY(sections > 0);

    SlicerJobPool pool;
    SlicerJob job(&pool);
    job.setRunSettings(printer());
    job.exec();
    QVERIFY(!job.cancelRequested);
    QCOMPARE(int(pool.supports.size()), group->parts.size());

    // World heights where only the pillars stand: above the bases, below the tips.
    const QVector3D toWorld = model->_m_position + QVector3D(0, 0, model->_m_lift);
    // The 0.3 mm margin, three layers, keeps the cuts off the joins. With the underside 8 mm above
    // the plate, the range is 1 + 0.3 = 1.3 to 8 - 2 - 0.3 = 5.7.
    const float low = platform + float(para->supportBottomThickness) + toWorld.z() + 0.3f;
    const float high = underside - float(para->supportTipLength) + toWorld.z() - 0.3f;
    QVERIFY(high - low > 1.0f);
    for (const float z : {low, (low + high) / 2, high}) {
        const int index = job.heightToLayerIndex(z);
        SliceLayer* layer = job.getLayer(index);
        QVERIFY(layer);
        // One contour for each pillar: the closest tips, (5, 5) and (8, 2), are 4.24 mm apart, so
        // pillars 2 mm wide do not merge.
        QCOMPARE(int(layer->supportContours.size()), int(std::size(tipTable)));
        const double cut = contourArea(layer->supportContours);
        QVERIFY2(std::fabs(cut - sections) / sections < 0.01, qPrintable(QString::number(cut / sections)));
        short* image = nullptr;
        QCOMPARE(job.getLayerImage(index, &image, imageWidth, imageHeight, 7, true), 0);
        // Supports print every pixel their outline touches at full grey:
        // the image holds the sections and at most a pixel around them.
        const double printed = imageArea(image);
        const double pixel = plateWidth / imageWidth;
        // Five pillars of radius 1 have 31.4 mm of outline, so pixels of 0.05 mm may add up to
        // 1.57 mm², about a tenth of the sections.
        QVERIFY2(printed > sections * 0.99 && printed < sections + perimeters * pixel,
                 qPrintable(QString("layer %1: %2").arg(index).arg(printed / sections)));
        // The total area could match with pillars in the wrong place, so the pixel on each axis is
        // read too.
        for (const QVector2D& at : tipTable) {
            const QVector2D xy = at + QVector2D(corner) + QVector2D(toWorld);
            QCOMPARE(pixelAt(image, xy.x(), xy.y()), short(255));
        }
    }
}

QTEST_MAIN(TestSupportStructure)
#include "tst_SupportStructure.moc"

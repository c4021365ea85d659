/*
 * Keeps a support part's mesh, colour and cached boxes together and works out where the part
 * touches the model. Highlight changes write the colour and then mark the part dirty, so the next
 * updateBuffers rebuilds the buffers with it. contactPoint tries a stored contact first, then a
 * bisection through the engine's crossing grid, then the model's triangles; only a failure of that
 * last step is remembered. The boxes are computed on first request and reused while their valid
 * flags stay set. No method here locks the part's mutex.
 */
#include "support/SupportPart.h"

#include <QString>
#include <QVector2D>

#include <algorithm>

#include "core/DistanceQueries.h"
#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "core/printerHelper.h"
#include "support/CrossingGrid.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPartType.h"

namespace {

const int editHighlightRgb = 0x33CC33;
const int pickHighlightRgb = 0x8C3232;
// Bisection halves the span every round; far more rounds than any grid needs.
const int maxGridRounds = 64;

// Scales each byte of 0xRRGGBB to the range 0 to 1: 0x33CC33 gives 51/255 = 0.2, 204/255 = 0.8 and
// 0.2. Bits above the lower 24 are masked away.
void setRgb(float colour[3], quint32 rgb)
{
    colour[0] = float(double((rgb >> 16) & 0xff) / 255.0);
    colour[1] = float(double((rgb >> 8) & 0xff) / 255.0);
    colour[2] = float(double(rgb & 0xff) / 255.0);
}

} // namespace

SupportPart::SupportPart(int partType, const QVector3D& from, const QVector3D& to, float radiusStart,
                         float radiusEnd)
    : type(partType), start(from), end(to), sizeStart(radiusStart), sizeEnd(radiusEnd)
{
}

SupportPart::~SupportPart()
{
    // The mesh queues its GPU buffers for the render thread as it goes.
    mesh.clear();
}

// Writes the colour alone; a caller that wants it uploaded must also mark the part dirty, as
// clearHighlight does.
void SupportPart::takeSupportColour()
{
    setRgb(color, SupportSetPort::instance()->supportColorRgb);
}

void SupportPart::setHighlighted(int rgb)
{
    highlighted = true;
    if (rgb == -1)
        rgb = SupportSetPort::instance()->editorState() == QLatin1String("edit") ? editHighlightRgb
                                                                                : pickHighlightRgb;
    setRgb(color, quint32(rgb));
    setDirty(true);
}

void SupportPart::clearHighlight()
{
    // Without this return, clearing a part that was never highlighted would still force a rebuild
    // of its buffers.
    if (!highlighted)
        return;
    highlighted = false;
    takeSupportColour();
    setDirty(true);
}

void SupportPart::setDirty(bool value)
{
    // False reaches the elements too, so setDirty(false) also withdraws their pending uploads.
    mesh.setElementsDirty(value);
    dirty = value;
}

const QVector<MeshElement*>& SupportPart::updateBuffers()
{
    bool rebuildAll = dirty;
    mesh.updateGLBuffers(rebuildAll);
    dirty = false;
    return mesh.elements;
}

// Whoever moves the vertices must reset the valid flag, or the old box is returned. An empty mesh
// leaves the box empty, and that result is cached as well.
const Box2f& SupportPart::boundingBox2D()
{
    if (!box2DValid) {
        box2D.setEmpty();
        for (const MeshElement* element : qAsConst(mesh.elements))
            for (const QVector3D& v : element->_m_vertexDat)
                box2D.extend(v.x(), v.y());
        box2DValid = true;
    }
    return box2D;
}

// Has its own flag, so a change to the mesh must reset both this one and that of boundingBox2D.
const Box3f& SupportPart::boundingBox()
{
    if (!box3DValid) {
        box3D.setEmpty();
        for (const MeshElement* element : qAsConst(mesh.elements))
            for (const QVector3D& v : element->_m_vertexDat)
                box3D.extend(v);
        box3DValid = true;
    }
    return box3D;
}

QVector3D SupportPart::faceNormalAt(int position) const
{
    return mesh.faceNormalAt(position).value_or(QVector3D());
}

// A missing vertex comes back as the zero vector, which cannot be told from a vertex at the
// origin.
QVector3D SupportPart::vertexAtIndexPosition(int position) const
{
    const QVector3D* v = mesh.vertexAtIndexPosition(position);
    return v ? *v : QVector3D();
}

bool SupportPart::triangleVertices(int face, QVector3D out[3]) const
{
    return mesh.triangleVertices(face, out);
}

// ------------------------------------------------------------------ contact

void SupportPart::setModelContact(const ModelContact& value)
{
    contact = value;
    contactValid = true;
    contactFailed = true;
}

bool SupportPart::contactPoint(ModelContact& out, Model* model, int& cell, int& record)
{
    cell = -1;
    record = -1;
    if (type != TopTip && type != SmallPillar)
        return false;
    if (contactValid) {
        out = contact;
        return true;
    }
    // Tested after the stored contact, so setModelContact still takes effect on a part whose
    // search has failed. A remembered failure skips the grid as well as the triangles.
    if (contactFailed || !model)
        return false;
    bool useMesh = true;
    if (searchCrossingGrid_(out, model, cell, record, useMesh))
        return true;
    return useMesh && searchMesh_(out, model);
}

// Bisects the part's axis in the grid: a crossing of kind 1 (a surface the
// tip may touch) is remembered and the search moves towards the start, one
// of kind 2 (inside the model) moves it towards the end.
bool SupportPart::searchCrossingGrid_(ModelContact& out, Model* model, int& cell, int& record, bool& useMesh)
{
    useMesh = true;
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id);
    const std::shared_ptr<const CrossingGrid> grid =
        group && group->engine ? group->engine->crossingGrid() : nullptr;
    if (!grid)
        return false;
    QVector3D a = start;
    QVector3D b = end;
    int previousCell = -1;
    int foundCell = -1;
    int foundRecord = -1;
    for (int round = 0; round < maxGridRounds; ++round) {
        const QVector3D m = (a + b) / 2.0f;
        const int c = grid->cellOf(m.x(), m.y());
        const int r = grid->findCrossingIndex(m.z(), m.z(), c);
        // No crossing at the midpoint moves the search towards the start, like kind 1 but with
        // nothing remembered. With start z 10 and end z 6, a free midpoint at 8 makes the next one
        // 9; kind 2 there would make the end points 9 and 8.
        if (r < 0) {
            b = m;
        } else {
            const int kind = grid->cells[size_t(c)][size_t(r)].kind;
            if (kind == 1) {
                foundCell = c;
                foundRecord = r;
                b = m;
            } else if (kind == 2) {
                a = m;
            } else {
                return false;
            }
        }
        // Stops once two midpoints in a row share a cell or the span is about one cell wide. A
        // vertical part keeps its x and y, so it gets two rounds at most. The test comes after the
        // kinds are handled, so a hit in the last round still counts.
        if (c == previousCell || printerHelper::nearlyEqual3f(a, b, grid->cx))
            break;
        previousCell = c;
    }
    if (foundRecord < 0)
        return false;
    const std::vector<CrossingRecord>& records = grid->cells[size_t(foundCell)];
    const CrossingRecord& hit = records[size_t(foundRecord)];
    out.point = hit.point;
    out.normal = hit.normal;
    // The clearance is the height of the record that follows the hit in its cell; the last record
    // has no follower and counts as unbounded.
    out.clearance = size_t(foundRecord) + 1 < records.size()
                        ? records[size_t(foundRecord) + 1].highZ - records[size_t(foundRecord) + 1].lowZ
                        : ModelContact::unbounded;
    out.flag = 0;
    cell = foundCell;
    record = foundRecord;
    useMesh = false;
    return true;
}

// The triangles facing the part near its start, crossed by a short segment
// along the part's axis; the crossing farthest from the end wins.
bool SupportPart::searchMesh_(ModelContact& out, Model* model)
{
    // Nearly coinciding ends give no reliable direction, so the axis is then taken as straight
    // down.
    const QVector3D d = printerHelper::nearlyEqual3f(start, end, 0.1) ? QVector3D(0, 0, -1)
                                                                      : (end - start).normalized();
    // Twice the start radius, held between 0.1 and 1: radius 0.03 gives 0.1, 0.2 gives 0.4 and 0.8
    // gives 1. The segment extends this far to both sides of the start.
    const float reach = std::min(std::max(2.0f * sizeStart, 0.1f), 1.0f);
    const QVector3D p0 = start - reach * d;
    const QVector3D p1 = start + reach * d;
    Box2f area = Box2f::fromTwoPoints(p0.toVector2D(), p1.toVector2D(), false);
    // A vertical axis projects to a single point; the margin gives the area some width for the
    // column and box tests.
    area.expand(0.01);
    const QVector2D column[2] = {QVector2D(area.minX, area.minY), QVector2D(area.maxX, area.maxY)};

    bool found = false;
    QVector3D best;
    QVector3D bestNormal;
    double bestKey = 0.0;
    auto consider = [&](const QVector3D* tri) {
        const QVector3D n = QVector3D::normal(tri[0], tri[1], tri[2]);
        // Keeps surfaces whose normal points along the axis towards the end. A degenerate triangle
        // has a zero normal and is dropped here too.
        if (!(QVector3D::dotProduct(d, n) > 0.0f))
            return;
        QVector3D hit;
        if (!printerHelper::segmentTriangleIntersection(p0, p1, tri, n, hit, 0.002, true))
            return;
        const double key = printerHelper::manhattanDistance3f(hit, end);
        if (!found || key > bestKey) {
            found = true;
            best = hit;
            bestNormal = n;
            bestKey = key;
        }
    };
    {
        MeshIterator it(&model->_m_mesh);
        QVector3D tri[3];
        if (model->_m_mesh.hasXYPreprocess()) {
            while (it.nextTriangleInColumn(column, tri))
                consider(tri);
        } else {
            // Without the column tables every triangle is tried against the area.
            while (it.nextLiveTriangle(tri)) {
                Box2f box;
                for (const QVector3D& v : tri)
                    box.extend(v.x(), v.y());
                if (box.intersects(area))
                    consider(tri);
            }
        }
    }
    if (!found) {
        contactFailed = true;
        return false;
    }
    out.point = best;
    out.normal = bestNormal;
    out.flag = 0;
    out.clearance = ModelContact::unbounded;
    if (SupportGroup* group = SupportSetPort::instance()->findSupportGroup(model->_m_id)) {
        const QVector3D size = model->_m_boxSize;
        const float s = (size.x() + size.y() + size.z()) / 3.0f;
        // Follows the mean box side of small models: 6 gives 0.6, 0.5 gives the minimum 0.1, and
        // 10 or more gives 2. The ray then runs from the contact against the surface normal, into
        // the model.
        const float t = s < 10.0f ? std::max(s / 10.0f, 0.1f) : 2.0f;
        if (group->engine)
            out.clearance = float(group->engine->rayHitDistance(t, best, -bestNormal));
    }
    return true;
}

// The pieces of a "Bottom connected" raft: a box-shaped strip between two
// support feet and a round pad under one foot.
#include "support/SupportGroup.h"

#include "core/Model.h"
#include "core/TriangleStrips.h"
#include "core/printerHelper.h"
#include "support/SupportPara.h"

namespace {

// Appends one triangle as three separate vertices that share one normal, so both arrays stay the
// same length and edges shade flat. The normal is stored as passed and not checked against the
// winding, so callers must keep the two in agreement.
void addTriangle(std::vector<QVector3D>& positions, std::vector<QVector3D>& normals, const QVector3D& a,
                 const QVector3D& b, const QVector3D& c, const QVector3D& normal)
{
    positions.insert(positions.end(), {a, b, c});
    normals.insert(normals.end(), {normal, normal, normal});
}

} // namespace

// Finds the level for the other overload. With a model it is minus the position's z minus the
// lift, so z 5 and lift 3 give -8; without one, the level kept from an earlier call is used again.
void SupportGroup::buildRaftStrip(const QVector2D& a, const QVector2D& b, std::vector<QVector3D>& positions,
                                  std::vector<QVector3D>& normals)
{
    const Model* owner = model();
    buildRaftStrip(a, b, owner ? -owner->_m_position.z() - owner->_m_lift : platformLevel, positions, normals);
}

// Replaces whatever the two arrays held with a closed box of 12 triangles, and keeps the level in
// platformLevel for later calls that have no model.
void SupportGroup::buildRaftStrip(const QVector2D& a, const QVector2D& b, float level,
                                  std::vector<QVector3D>& positions, std::vector<QVector3D>& normals)
{
    positions.clear();
    normals.clear();
    platformLevel = level;
    const SupportPara* para = SupportPara::getInstance();
    const float width = float(3.0 * para->supportMiddleDiameter);
    const float thickness = float(para->raftThickness);
    const float z0 = platformLevel;
    const QVector2D d = b - a;
    // If a equals b, both u and h come out as null vectors and the box collapses.
    const QVector3D u = QVector3D(d, 0.0f).normalized();
    // Half the width towards the right of a -> b; not a unit vector.
    const QVector3D h = QVector3D(d.y(), -d.x(), 0.0f).normalized() * (width * 0.5f);
    const QVector3D a3(a, 0.0f), b3(b, 0.0f);
    const QVector3D top(0, 0, z0 + thickness), bottom(0, 0, z0);
    // Letters of each corner: top or bottom, end a or b, plus or minus h. With a (0,0), b (10,0)
    // and width 6, h is (0,-3,0), so tap lies at (0,-3) and tam at (0,3).
    const QVector3D tbm = b3 - h + top, tam = a3 - h + top, tap = a3 + h + top, tbp = b3 + h + top;
    const QVector3D bbm = b3 - h + bottom, bam = a3 - h + bottom, bap = a3 + h + bottom, bbp = b3 + h + bottom;
    const QVector3D up(0, 0, 1);
    // Each face is wound counter-clockwise seen from outside, to match the normal passed with it.
    addTriangle(positions, normals, tbm, tam, tap, up);
    addTriangle(positions, normals, tbm, tap, tbp, up);
    addTriangle(positions, normals, bam, bbm, bbp, -up);
    addTriangle(positions, normals, bam, bbp, bap, -up);
    addTriangle(positions, normals, tbm, bbm, bam, -h);
    addTriangle(positions, normals, tbm, bam, tam, -h);
    addTriangle(positions, normals, tap, bap, bbp, h);
    addTriangle(positions, normals, tap, bbp, tbp, h);
    addTriangle(positions, normals, tbp, bbp, bbm, u);
    addTriangle(positions, normals, tbp, bbm, tbm, u);
    addTriangle(positions, normals, tam, bam, bap, -u);
    addTriangle(positions, normals, tam, bap, tap, -u);
}

// Builds the pad around the origin from z 0 up to the raft thickness, without platformLevel, and
// adds to the arrays instead of clearing them. The circle's size is half the width of a strip.
void SupportGroup::buildRaftPad(std::vector<QVector3D>& positions, std::vector<QVector3D>& normals)
{
    const SupportPara* para = SupportPara::getInstance();
    const float thickness = float(para->raftThickness);
    std::vector<QVector2D> circle;
    printerHelper::circlePoints2f(float(1.5 * para->supportMiddleDiameter), 20, circle);
    std::vector<QVector3D> topRing, bottomRing;
    for (const QVector2D& p : circle) {
        topRing.emplace_back(p, thickness);
        bottomRing.emplace_back(p, 0.0f);
    }
    // Repeating the first point closes the ring, so the loops below can pair neighbours without
    // wrapping. The circle must not be empty, as front() needs an element.
    topRing.push_back(topRing.front());
    bottomRing.push_back(bottomRing.front());

    const QVector3D up(0, 0, 1);
    const QVector3D topCentre(0, 0, thickness);
    for (size_t j = 0; j + 1 < topRing.size(); ++j)
        addTriangle(positions, normals, topCentre, topRing[j], topRing[j + 1], up);

    // The wall is gathered in its own vectors and then appended, so the cap already stored
    // survives whatever the helper does to its outputs.
    std::vector<QVector3D> wall, wallNormals;
    printerHelper::triangulateBetweenLoops(topRing, bottomRing, wall, wallNormals, 0);
    positions.insert(positions.end(), wall.begin(), wall.end());
    normals.insert(normals.end(), wallNormals.begin(), wallNormals.end());

    // Walking the ring backwards; each triangle runs clockwise seen from
    // above, so that the cap faces the platform.
    const QVector3D origin;
    const int n = int(bottomRing.size());
    for (int j = n - 1; j > 0; --j)
        addTriangle(positions, normals, origin, bottomRing[size_t(j)],
                    bottomRing[size_t(printerHelper::prevCyclicIndex(j, n))], -up);
}

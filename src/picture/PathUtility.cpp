#include "picture/PathUtility.h"

#include "core/Model.h"
#include "core/PathUtils.h"
#include "geometry/ContourNesting.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/Triangulate.h"
#include "geometry/TriangulateTwoLayerPaths.h"

#include <QDebug>

#include <cmath>
#include <vector>

namespace {

using Loops = std::vector<std::vector<QVector2D>>;

constexpr double kTaperThreshold = 0.005;
constexpr float kMergeDistance = 0.1f;
constexpr double kGridScale = 200.0;
constexpr int kInsideMask = 4;

void addCap(Model* model, const Loops& loops, float z, bool facingUp)
{
    Triangulate triangulator(kGridScale, false);
    triangulator.triangulatePaths(loops, true);
    std::vector<QVector2D> corners;
    triangulator.getTriPnts(kInsideMask, corners);
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        const QVector3D a(corners[i], z), b(corners[i + 1], z), c(corners[i + 2], z);
        if (facingUp)
            model->_m_mesh.addTriangle(a, b, c);
        else
            model->_m_mesh.addTriangle(c, b, a);
    }
}

} // namespace

void PathUtility::genMeshSimple(Model* model, QVector<QVector<QVector2D>> outlines, float baseZ, float height,
                                float offset)
{
    const bool tapered = std::abs(double(offset)) > kTaperThreshold;
    Loops input;
    for (const QVector<QVector2D>& outline : outlines) {
        std::vector<QVector2D> loop(outline.begin(), outline.end());
        printerHelper::removeClosePoints2f(loop, kMergeDistance);
        input.push_back(loop);
    }
    Loops cur;
    {
        PolygonOffsetter resolver(kGridScale, false);
        resolver.setPaths(input);
        resolver.getResult(cur);
    }
    addCap(model, cur, baseZ, false);

    const int bands = int(height + 1.0f);
    for (int band = 0; band < bands; ++band) {
        const float z0 = band == 0 ? baseZ : baseZ + float(band) / float(bands) * height;
        const float z1 = band + 1 == bands ? baseZ + height : baseZ + float(band + 1) / float(bands) * height;
        ContourNesting nesting;
        nesting.build(cur, false, false, {});
        if (cur.empty()) {
            qDebug() << "Error genMeshSimple 0";
            continue;
        }
        Loops next = cur;
        if (tapered) {
            PolygonOffsetter grower(kGridScale, false);
            grower.offsetBothSides(cur, double(offset) / bands, 0.8, 0.05);
            next.clear();
            grower.getResult(next);
            for (int k = int(next.size()) - 1; k >= 0; --k) {
                if (std::abs(printerHelper::polygonArea(next[size_t(k)])) < 0.1)
                    next.erase(next.begin() + k);
                else
                    printerHelper::removeClosePoints2f(next[size_t(k)], kMergeDistance);
            }
        }
        TriangulateTwoLayerPaths walls;
        walls.triangulate(cur, z0, next, z1, true, QVector3D(0, 0, -1));
        for (const WallTri& t : walls.triangles)
            model->_m_mesh.addTriangle(t.a, t.b, t.c);
        cur = next;
    }
    addCap(model, cur, baseZ + height, true);
}

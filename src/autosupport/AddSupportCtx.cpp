/*
 * Sets up the engine's helper objects, releases the point tree with its items, and mirrors points
 * across the vertical symmetry plane.
 */
#include "autosupport/AddSupportCtx.h"

#include "autosupport/DetermineSupPnt.h"
#include "geometry/DelaunayTriangulate.h"
#include "geometry/QuadTreeBase.h"
#include "geometry/QuadTreeDataBase.h"
#include "support/MinSpanningTree.h"

AddSupportCtx::AddSupportCtx()
    : triangulator(new DelaunayTriangulate(200.0f)),
      spanningTree(new MinSpanningTree),
      determination(new DetermineSupPnt)
{
}

AddSupportCtx::~AddSupportCtx()
{
    reset();
}

void AddSupportCtx::reset()
{
    triangleRecords.clear();
    triangleRecords.shrink_to_fit();
    refreshed = false;
    if (pointTree) {
        for (QuadTreeDataBase* item : pointTreeItems)
            delete item;
        pointTreeItems.clear();
        pointTree->clear();
        delete pointTree;
        pointTree = nullptr;
    }
}

QVector3D AddSupportCtx::mirrorPoint(const QVector3D& p) const
{
    const QVector2D d(p.x() - symmetryPoint[0], p.y() - symmetryPoint[1]);
    const float t = QVector2D::dotProduct(d, symmetryUnitDir);
    // Only the part of d across the plane is reversed. With the symmetry point at (0, 0) and
    // direction (0, 1), the point (3, 5, 2) has away (3, 0) and becomes (-3, 5, 2).
    const QVector2D away = d - t * symmetryUnitDir;
    return QVector3D(p.x() - 2.0f * away.x(), p.y() - 2.0f * away.y(), p.z());
}

#include "picture/TagMeshBuilder.h"

#include "core/Model.h"
#include "core/PathUtils.h"
#include "core/TriangleStrips.h"
#include "core/ViewStatePort.h"
#include "core/printerHelper.h"
#include "geometry/GridCoordinate.h"
#include "geometry/Triangulate.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"

#include <QMatrix4x4>
#include <QQuaternion>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kResampleStep = 0.15;
constexpr float kCleanTolerance = 0.01f;
constexpr double kGridScale = 200.0;
constexpr int kInsideMask = 4;

quint64 gridKey(const Vec2i& p) { return (quint64(quint32(p.x)) << 32) | quint32(p.y); }

} // namespace

TagMeshBuilder* TagMeshBuilder::getInstance()
{
    static TagMeshBuilder* instance = new TagMeshBuilder();
    return instance;
}

TagMeshBuilder::TagMeshBuilder() = default;
TagMeshBuilder::~TagMeshBuilder() = default;

void TagMeshBuilder::setOutlines(const QVector<QVector<QVector2D>>& designOutlines)
{
    QMutexLocker lock(&mutex_);
    float xmin = 1e9f, ymin = 1e9f, xmax = -1e9f, ymax = -1e9f;
    for (const QVector<QVector2D>& outline : designOutlines) {
        for (const QVector2D& p : outline) {
            xmin = std::min(xmin, p.x());
            ymin = std::min(ymin, p.y());
            xmax = std::max(xmax, p.x());
            ymax = std::max(ymax, p.y());
        }
    }
    cx = (xmin + xmax) * 0.5f;
    cy = (ymin + ymax) * 0.5f;
    halfWidth = double(xmax - xmin) * 0.5 + 0.1;

    outlines.clear();
    outlinesInt.clear();
    for (const QVector<QVector2D>& design : designOutlines) {
        Outline cleaned(design.begin(), design.end());
        std::reverse(cleaned.begin(), cleaned.end());
        printerHelper::removeClosePoints2f(cleaned, kCleanTolerance);
        Outline sampled;
        const int m = int(cleaned.size());
        for (int k = 0; k < m && m > 1; ++k) {
            std::vector<QVector2D> edge;
            printerHelper::sampleSegment2f(cleaned[size_t(k)], cleaned[size_t(printerHelper::nextCyclicIndex(k, m))],
                                           kResampleStep, edge);
            sampled.insert(sampled.end(), edge.begin(), edge.end() - 1);
        }
        std::vector<Vec2i> grid;
        Outline kept;
        for (const QVector2D& p : sampled) {
            Vec2i g;
            if (GridCoordinate::toGrid(p, kGridScale, g)) {
                grid.push_back(g);
                kept.push_back(p);
            }
        }
        if (kept.size() < 3)
            continue;
        outlines.push_back(kept);
        outlinesInt.push_back(grid);
    }

    // The caps' corners must be outline points, so that caps and walls share
    // every edge; a corner made where outlines cross has no owner.
    QHash<quint64, QPair<int, int>> owners;
    for (size_t k = 0; k < outlinesInt.size(); ++k)
        for (size_t l = 0; l < outlinesInt[k].size(); ++l)
            owners.insert(gridKey(outlinesInt[k][l]), qMakePair(int(k), int(l)));
    Triangulate triangulator(kGridScale, false);
    triangulator.triangulatePaths(outlines, true);
    std::vector<Vec2i> corners;
    triangulator.getTriIntPnts(kInsideMask, corners);
    pointOwner.clear();
    outlineTriangles.clear();
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        int index[3];
        bool owned = true;
        for (int c = 0; c < 3 && owned; ++c) {
            const auto found = owners.constFind(gridKey(corners[t + size_t(c)]));
            owned = found != owners.constEnd();
            if (owned) {
                index[c] = int(pointOwner.size());
                pointOwner.insert(index[c], found.value());
            }
        }
        if (!owned)
            continue;
        outlineTriangles.insert(outlineTriangles.end(), index, index + 3);
    }
}

void TagMeshBuilder::buildTagMesh(QVector<QVector3D>& corners)
{
    ViewStatePort* view = ViewStatePort::instance();
    Placement placement;
    if (view->isHoverModel)
        placement.model = view->hoveredModel;
    placement.point = view->pickPoint;
    placement.normal = view->pickNormal;
    placement.viewRotation = &view->viewRotateMatrix;
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    placement.height = designer->currentLayer ? float(designer->currentLayer->height) : 0.0f;
    buildTagMesh(placement, corners);
}

void TagMeshBuilder::buildTagMesh(const Placement& placement, QVector<QVector3D>& corners)
{
    corners.clear();
    Model* model = placement.model;
    if (!model)
        return;
    QMutexLocker lock(&mutex_);
    QMutexLocker modelLock(&model->_m_mutex);
    const QVector3D origin(model->_m_position.x(), model->_m_position.y(), model->_m_position.z() + model->_m_lift);
    const QVector3D local = placement.point - origin;
    std::vector<std::vector<QVector3D>> lower, upper;
    if (std::abs(double(placement.normal.z())) > 0.99) {
        if (!flatCorners_(placement, local, lower, upper))
            return;
    } else {
        // Bending the design along the section of a steep surface is not
        // built yet: no tag is placed there.
        return;
    }
    assemble_(lower, upper, corners);
}

bool TagMeshBuilder::flatCorners_(const Placement& placement, const QVector3D& local,
                                  std::vector<std::vector<QVector3D>>& lower,
                                  std::vector<std::vector<QVector3D>>& upper) const
{
    const QMatrix4x4 rotation = placement.viewRotation ? *placement.viewRotation : QMatrix4x4();
    const QVector4D up = rotation.inverted() * QVector4D(0, 1, 0, 0);
    const QQuaternion turn = QQuaternion::rotationTo(QVector3D(0, 1, 0), QVector3D(up.x(), up.y(), 0));
    const QVector3D lift(0, 0, placement.height);
    for (const Outline& outline : outlines) {
        std::vector<QVector3D> low, high;
        for (const QVector2D& p : outline) {
            const QVector3D w = turn.rotatedVector(QVector3D(p.x() - cx, p.y() - cy, 0)) + local;
            low.push_back(w - lift);
            high.push_back(w + lift);
        }
        lower.push_back(low);
        upper.push_back(high);
    }
    return true;
}

void TagMeshBuilder::assemble_(const std::vector<std::vector<QVector3D>>& lower,
                               const std::vector<std::vector<QVector3D>>& upper, QVector<QVector3D>& corners) const
{
    auto cornerOf = [this](const std::vector<std::vector<QVector3D>>& side, int index) {
        const QPair<int, int> owner = pointOwner.value(index);
        return side[size_t(owner.first)][size_t(owner.second)];
    };
    for (size_t t = 0; t + 2 < outlineTriangles.size(); t += 3)
        for (int c = 0; c < 3; ++c)
            corners.append(cornerOf(upper, outlineTriangles[t + size_t(c)]));
    for (size_t t = 0; t + 2 < outlineTriangles.size(); t += 3)
        for (int c = 2; c >= 0; --c)
            corners.append(cornerOf(lower, outlineTriangles[t + size_t(c)]));
    for (size_t k = 0; k < upper.size(); ++k) {
        std::vector<QVector3D> top = upper[k], bottom = lower[k];
        top.push_back(top.front());
        bottom.push_back(bottom.front());
        std::vector<QVector3D> vertices, normals;
        printerHelper::triangulateBetweenPaths(top, bottom, vertices, normals);
        for (const QVector3D& v : vertices)
            corners.append(v);
    }
}

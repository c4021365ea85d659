// Placement of a Model: matrix, rotation steps, own-axis scaling, bake,
// drop to the plate and status history.
#include "core/Model.h"

#include <QMutexLocker>
#include <QQuaternion>

#include <cmath>

#include "core/DiagnosticLines.h"
#include "core/Mat3d.h"
#include "core/MeshElement.h"
#include "core/Quatd.h"
#include "core/UnitTolerance.h"
#include "core/printerHelper.h"
#include "core/ModelPanelPort.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"

namespace {

// The 3x3 part of a Qt matrix applied to a double vector.
Vec3d linearMap(const QMatrix4x4& m, const Vec3d& v)
{
    return Vec3d(double(m(0, 0)) * v.x + double(m(0, 1)) * v.y + double(m(0, 2)) * v.z,
                 double(m(1, 0)) * v.x + double(m(1, 1)) * v.y + double(m(1, 2)) * v.z,
                 double(m(2, 0)) * v.x + double(m(2, 1)) * v.y + double(m(2, 2)) * v.z);
}

// Conjugate over squared length, so it also inverts a quaternion that is not of unit length: (2,
// 0, 0, 0) gives (0.5, 0, 0, 0). A length near zero yields the zero quaternion.
Quatd inverseOf(const Quatd& q)
{
    const double n = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    if (UnitTolerance::isZero(n))
        return Quatd(0, 0, 0, 0);
    return Quatd(q.w / n, -q.x / n, -q.y / n, -q.z / n);
}

bool inSupportMode()
{
    return ViewStatePort::instance()->isSupportMode.load(std::memory_order_acquire);
}

// Goes by the flags of markUsedVertices, so a vertex shared by several triangles is visited once
// per element and an unused one cannot widen the bounds.
template <typename Visit>
void forEachUsedVertex(const ElementMesh& mesh, Visit visit)
{
    QVector<char> used;
    for (const MeshElement* element : mesh.elements) {
        element->markUsedVertices(&used);
        for (int i = 0; i < used.size(); ++i)
            if (used[i])
                visit(element->_m_vertexDat[i]);
    }
}

} // namespace

// Multiplies onto the matrix passed in, giving m * R * S: vertices are scaled first, then turned.
// With _m_plainScale the whole scale acts along the mesh coordinate axes, otherwise just the part
// not yet baked acts along the model's own axes.
void Model::getLinearMatrix(QMatrix4x4& m) const
{
    if (m.isIdentity())
        m = _m_rotationMatrix;
    else if (!_m_rotationMatrix.isIdentity())
        m *= _m_rotationMatrix;
    if (_m_plainScale) {
        m.scale(float(_m_scale.x), float(_m_scale.y), float(_m_scale.z));
    } else if (scaleDiffers_()) {
        QMatrix4x4 s;
        scaleAlongOwnAxes(s);
        m *= s;
    }
}

void Model::getModelMatrix(QMatrix4x4& m) const
{
    // Multiplied in first, so the translation acts last on a vertex and is neither turned nor
    // scaled.
    m.translate(_m_position.x(), _m_position.y(), _m_position.z() + _m_lift);
    getLinearMatrix(m);
}

void Model::mapPoints(QVector3D* points, int count) const
{
    if (count < 1)
        return;
    QMatrix4x4 m;
    getModelMatrix(m);
    for (int i = 0; i < count; ++i)
        points[i] = m.map(points[i]);
}

// Turns the own Z axis onto Z (q1), then the own X axis onto X (q2), scales there, and turns back:
// inverse(q) * ratios * q. A model that was turned and baked is thus still stretched along its
// original axes and not along those of the plate.
void Model::scaleAlongOwnAxes(QMatrix4x4& out) const
{
    const Quatd q1 = Quatd::fromTwoVectors(_m_localZAxis, Vec3d(0, 0, 1));
    const Quatd q2 = Quatd::fromTwoVectors(q1.rotate(_m_localXAxis), Vec3d(1, 0, 0));
    const Quatd q = q2 * q1;
    // The vertices already contain the reference scale, so the ratio is what is left to apply:
    // reference 2 and scale 3 give 1.5. No component of the reference may be zero.
    const Mat3d ratios = Vec3d(_m_scale.x / _m_referenceScale.x, _m_scale.y / _m_referenceScale.y,
                               _m_scale.z / _m_referenceScale.z)
                             .toDiagonalMat3();
    Mat3d turnedBack, s;
    printerHelper::mat3dMul(inverseOf(q).toMat3(), ratios, turnedBack);
    printerHelper::mat3dMul(turnedBack, q.toMat3(), s);
    out.setToIdentity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out(r, c) = float(s.at(r, c));
    // Writing elements through operator() marks the matrix as general, so Qt
    // assumes no special form when multiplying or inverting it.
}

QMatrix4x4 Model::bakeMatrix_() const
{
    QMatrix4x4 m = _m_rotationMatrix;
    if (scaleDiffers_()) {
        QMatrix4x4 s;
        scaleAlongOwnAxes(s);
        m *= s;
    }
    return m;
}

void Model::rebuildRotationMatrix()
{
    QMatrix4x4 r;
    // QMatrix4x4::rotate multiplies on the right, so walking the steps backwards makes the first
    // one act first: X then Z gives Rz * Rx. Each step therefore turns about a fixed plate axis,
    // not about one tilted by earlier steps.
    for (auto step = _m_rotationSteps.rbegin(); step != _m_rotationSteps.rend(); ++step) {
        if (step->type == 6)
            r.rotate(QQuaternion::fromEulerAngles(step->a, step->b, step->c));
        else
            r.rotate(step->a, step->type == 0, step->type == 1, step->type == 2);
    }
    _m_rotationMatrix = r;
}

void Model::addRotationStep(int type, float a, float b, float c)
{
    const bool euler = type == 6;
    // A step of the same type replaces the last one and is not added to it: X 30 followed by X 45
    // leaves 45 degrees, not 75. With a Z step in between, both X steps stay.
    if (!_m_rotationSteps.empty() && _m_rotationSteps.back().type == type) {
        RotationStep& last = _m_rotationSteps.back();
        last.a = a;
        if (euler) {
            last.b = b;
            last.c = c;
        }
    } else {
        _m_rotationSteps.push_back({type, a, euler ? b : 0.0f, euler ? c : 0.0f});
    }
    rebuildRotationMatrix();
}

void Model::setRotationXY(float x, float y)
{
    if (!_m_rotationSteps.empty())
        _m_previousRotationSteps = _m_rotationSteps;
    // The Y turn comes first in the list, so it acts on the vertices before the X turn.
    _m_rotationSteps = {{1, y, 0, 0}, {0, x, 0, 0}};
    rebuildRotationMatrix();
}

void Model::setBottomRotation(float x, float y)
{
    setRotationXY(x, y);
    dropToPlatform();
}

void Model::commitRotationSteps()
{
    // An empty list is not saved, so committing twice in a row keeps the steps that
    // restoreRotationSteps brings back.
    if (!_m_rotationSteps.empty())
        _m_previousRotationSteps = _m_rotationSteps;
    _m_rotationSteps.clear();
    rebuildRotationMatrix();
}

void Model::restoreRotationSteps()
{
    _m_rotationSteps = _m_previousRotationSteps;
    rebuildRotationMatrix();
}

void Model::rotateAroundZ(double radians)
{
    QMutexLocker lock(&_m_mutex);
    // This turn goes straight into the vertices and not into the rotation steps, so the own axes
    // must turn along or later scaling would stretch the mesh askew.
    for (Vec3d* axis : {&_m_localXAxis, &_m_localZAxis}) {
        const Vec2d turned = printerHelper::rotateVec2d(Vec2d(axis->x, axis->y), radians);
        axis->x = turned.x;
        axis->y = turned.y;
    }
    _m_mesh.rotateZ(radians);
}

void Model::bakeSupports_(SupportGroup* group, const QMatrix4x4& m)
{
    SupportSetPort* supports = SupportSetPort::instance();
    supports->clearIfPending(group);
    supports->editParts(group, [&m](QVector<MeshElement*>& elements, QVector3D& start, QVector3D& end) {
        for (MeshElement* element : elements)
            for (QVector3D& v : element->_m_vertexDat)
                v = m.map(v);
        start = m.map(start);
        end = m.map(end);
    });
}

void Model::shiftSupports_(SupportGroup* group, const QVector3D& offset)
{
    SupportSetPort::instance()->editParts(
        group, [&offset](QVector<MeshElement*>& elements, QVector3D& start, QVector3D& end) {
            for (MeshElement* element : elements)
                for (QVector3D& v : element->_m_vertexDat)
                    v += offset;
            start += offset;
            end += offset;
        });
}

bool Model::applyTransform(bool intoOther, ElementMesh* targetMesh, SupportGroup* targetGroup)
{
    {
        QMutexLocker lock(&_m_mutex);
        if (_m_mesh.elements.isEmpty())
            return false;
    }
    // With intoOther the test is skipped: the target needs the mesh even when there is nothing to
    // bake.
    if (!intoOther && _m_rotationMatrix.isIdentity() && !scaleDiffers_()) {
        // A mesh edited since its last placement is re-placed once in support mode.
        if (!(inSupportMode() && _m_replacePending))
            return false;
        _m_replacePending = false;
    }
    if (inSupportMode())
        _m_replacePending = false;

    // Held until the return. QMutex is not recursive by default, so nothing called from here on
    // may lock _m_mutex again.
    QMutexLocker lock(&_m_mutex);
    const QMatrix4x4 m = bakeMatrix_();
    // Only the rotation is applied to the axes, because scaling along them does not change their
    // direction.
    _m_localXAxis = linearMap(_m_rotationMatrix, _m_localXAxis);
    _m_localZAxis = linearMap(_m_rotationMatrix, _m_localZAxis);
    _m_mesh.transform(m, intoOther ? targetMesh : nullptr);
    _m_auxMesh1.transform(m, nullptr);
    _m_auxMesh2.transform(m, nullptr);

    SupportGroup* group = intoOther ? targetGroup : SupportSetPort::instance()->getSupportGroup(_m_id);
    if (group)
        bakeSupports_(group, m);
    if (intoOther)
        return true;

    updateBoundingBox();
    // Moves the box centre to the origin in x and y while the model keeps its place on the plate:
    // for a centre at (10, 5) the supports shift by (-10, -5) and the position gains (10, 5).
    const QVector3D recentre(-_m_boxCentre.x(), -_m_boxCentre.y(), 0.0f);
    recenterMesh(false);
    _m_position -= recentre;
    if (group)
        shiftSupports_(group, recentre);
    // From here bakeMatrix_ has to be the identity, as the vertices now contain rotation and
    // scale. This and the commit must precede dropToPlatform, which would otherwise measure the
    // baked mesh with the transform applied a second time.
    _m_referenceScale = _m_scale;
    commitRotationSteps();
    dropToPlatform();
    setBufferDirty(true);
    return true;
}

void Model::transformMesh(const QMatrix4x4& m)
{
    QMutexLocker lock(&_m_mutex);
    _m_mesh.transform(m, nullptr);
    // Mapping the origin yields the translation of m; for (3, 4, 7) the position becomes x 3, y 4
    // and keeps its z.
    const QVector3D origin = m.map(QVector3D());
    _m_position.setX(origin.x());
    _m_position.setY(origin.y());
    setBufferDirty(true);
}

void Model::updateTransformedBox()
{
    QVector3D min, max;
    _m_mesh.boundingBoxTransformed(bakeMatrix_(), &min, &max);
    setBox_(min, max);
}

void Model::dropToPlatform()
{
    // Finding the lowest vertex means going through the mesh, so it is skipped while height,
    // scale, rotation and lift equal those of the last drop. A mesh edit that changes none of
    // these needs _m_forceDrop.
    const bool unchanged = _m_boxSize.z() == _m_dropSizeZ && _m_scale == _m_dropScale &&
                           _m_rotationMatrix == _m_dropRotation && _m_lift == _m_dropLift;
    if (!_m_forceDrop && unchanged)
        return;
    _m_dropSizeZ = _m_boxSize.z();
    _m_forceDrop = false;
    // A lowest point at -7.5 gives z 7.5, which puts it at height 0. The lift is added on top in
    // getModelMatrix.
    _m_position.setZ(-_m_mesh.minZTransformed(bakeMatrix_()));
    _m_dropRotation = _m_rotationMatrix;
    _m_dropLift = _m_lift;
    _m_dropScale = _m_scale;
}

void Model::mirrorSupports_(unsigned axis)
{
    SupportSetPort* supports = SupportSetPort::instance();
    const int a = int(axis);
    supports->editParts(supports->getSupportGroup(_m_id),
                        [a](QVector<MeshElement*>& elements, QVector3D& start, QVector3D& end) {
                            for (MeshElement* element : elements) {
                                for (QVector3D& v : element->_m_vertexDat)
                                    v[a] = -v[a];
                                QVector<uint32_t>& words = element->_m_indexDat;
                                // Mirroring turns triangles inside out; swapping the first and
                                // third index, (0, 1, 2) to (2, 1, 0), restores the outward side.
                                for (int t = 0; t + 2 < words.size(); t += 3)
                                    std::swap(words[t], words[t + 2]);
                            }
                            start[a] = -start[a];
                            end[a] = -end[a];
                        });
}

void Model::mirror(unsigned axis)
{
    if (axis > 2)
        return;
    // Bakes first, so that the mesh axes match the plate axes and the mirror acts along the
    // plate's. It takes _m_mutex itself and so must run before the lock below.
    applyTransform(false, nullptr, nullptr);
    {
        // Jobs read the mesh under the model's lock.
        QMutexLocker lock(&_m_mutex);
        _m_mesh.mirror(int(axis));
    }
    if (axis < 2)
        mirrorSupports_(axis);
    setBufferDirty(true);
}

void Model::resetAxesAndScale()
{
    _m_localXAxis = Vec3d(1, 0, 0);
    _m_localZAxis = Vec3d(0, 0, 1);
    _m_scale = Vec3d(1, 1, 1);
    _m_referenceScale = Vec3d(1, 1, 1);
}

void Model::boundsWithSupports(Box3f& out) const
{
    // Stays empty when neither the mesh nor the supports have a used vertex. Support vertices are
    // in the model's local coordinates and go through the same mapping.
    out.setEmpty();
    QMatrix4x4 linear;
    getLinearMatrix(linear);
    const QVector3D t(_m_position.x(), _m_position.y(), _m_position.z() + _m_lift);
    auto extend = [&](const QVector3D& v) { out.extend(linear.map(v) + t); };
    forEachUsedVertex(_m_mesh, extend);
    SupportSetPort* supports = SupportSetPort::instance();
    SupportGroup* group = supports->findSupportGroup(_m_id);
    if (!group)
        return;
    supports->visitPartMeshes(group, [&extend](const ElementMesh& mesh) { forEachUsedVertex(mesh, extend); });
}

void Model::saveCurrentStatus()
{
    // The five stacks form one record and must be pushed and popped together. Mesh and rotation
    // steps are not part of it.
    _m_historyXAxis.push_back(_m_localXAxis);
    _m_historyZAxis.push_back(_m_localZAxis);
    _m_historyLoadedSize.push_back(_m_loadedSize);
    _m_historyPosition.push_back(_m_position);
    _m_historyScale.push_back(_m_scale);
}

bool Model::takeLastStatus()
{
    const bool complete = !_m_historyXAxis.empty() && !_m_historyZAxis.empty() &&
                          !_m_historyLoadedSize.empty() && !_m_historyPosition.empty() &&
                          !_m_historyScale.empty();
    if (!complete) {
        VOLMIRAX_ERROR_LINE("Model::backToLastStatus");
    } else {
        _m_localXAxis = _m_historyXAxis.back();
        _m_localZAxis = _m_historyZAxis.back();
        _m_loadedSize = _m_historyLoadedSize.back();
        _m_position = _m_historyPosition.back();
        // Setting both scales alike means no scaling is pending, so the caller's mesh must already
        // be the one that belongs to this scale.
        _m_scale = _m_referenceScale = _m_historyScale.back();
        _m_historyXAxis.pop_back();
        _m_historyZAxis.pop_back();
        _m_historyLoadedSize.pop_back();
        _m_historyPosition.pop_back();
        _m_historyScale.pop_back();
        ModelPanelPort* panels = ModelPanelPort::instance();
        if (panels->scaleUiVisible && ViewStatePort::instance()->currentModel == this)
            panels->updateCurrentModel(this);
    }
    setBufferDirty(true);
    _m_replacePending = true;
    _m_previewDirty = true;
    // Both are built from the vertices and would be stale once the mesh is written back. This runs
    // even when no status was saved.
    _m_mesh.clearAxisTables();
    _m_mesh.clearXYGrid();
    return complete;
}

void Model::backToLastStatus()
{
    takeLastStatus();
    updateTransformedBox();
    recenterMesh(false);
    // Replaces the restored z: a box 20 high puts the model's origin at 10.
    _m_position.setZ(_m_boxSize.z() / 2.0f);
}

void Model::getTrisAtHeight(float height, int axis, std::vector<SliceTri*>& out)
{
    _m_mesh.getTrisAtHeight(height, axis, out);
}

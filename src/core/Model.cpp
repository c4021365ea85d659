/*
 * Keeps a model's meshes, placement, cached bounding box and dirty flags in step with one another.
 * After an edit, finishMeshUpdate finalizes the vertices, measures the box, moves the geometry
 * onto its own origin and marks the buffers for renewal. Placement lives apart in _m_position, so
 * the surface searches work in the mesh's own coordinates. Supports are reached through a port by
 * the model's id, and the undo stacks are released with the model.
 */
#include "core/Model.h"

#include <QMutexLocker>
#include <QOpenGLBuffer>

#include <atomic>
#include <cmath>

#include "core/DistanceQueries.h"
#include "core/MeshElement.h"
#include "core/MeshIterator.h"
#include "core/ModelSet.h"
#include "core/SimpleVertexBackup.h"
#include "core/printerHelper.h"
#include "core/SupportParaPort.h"
#include "core/SupportSetPort.h"

namespace {

// The atomic counter gives models built on different threads distinct numbers. The increment comes
// first, so numbering starts at 1.
quint64 nextSerial()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

bool isAtOrigin(const QVector3D& v)
{
    return v.x() == 0.0f && v.y() == 0.0f && v.z() == 0.0f;
}

// Support triangles thrown far away by a failed edit are dropped.
bool isFarAway(const QVector3D& v)
{
    const float limit = 1e7f;
    return std::fabs(v.x()) > limit || std::fabs(v.y()) > limit || std::fabs(v.z()) > limit;
}

// Compacts the index list in place. kept never passes t, so no unread word is overwritten: with
// the second of three triangles far away, words 6 to 8 move to 3 to 5 and the list shrinks to 6.
// Whole words are copied, so their flag bits survive; the vertices themselves stay.
void dropFarTriangles(MeshElement* element)
{
    QVector<uint32_t>& words = element->_m_indexDat;
    int kept = 0;
    for (int t = 0; t + 2 < words.size(); t += 3) {
        bool far = false;
        for (int k = 0; k < 3 && !far; ++k) {
            const int v = int(words[t + k] & MeshElement::vertexMask);
            // An index outside the vertex list is not looked up and does not count as far.
            far = v < element->_m_vertexDat.size() && isFarAway(element->_m_vertexDat[v]);
        }
        if (far)
            continue;
        for (int k = 0; k < 3; ++k)
            words[kept + k] = words[t + k];
        kept += 3;
    }
    words.resize(kept);
}

} // namespace

// An empty name leaves both name fields untouched, but the model still receives its id and serial.
Model::Model(const QString& name) : _m_serial(nextSerial())
{
    ModelSet* scene = ModelSet::getInstance();
    _m_id = scene->newModelId();
    if (!name.isEmpty()) {
        _m_name = name;
        _m_displayName = scene->uniqueName(name);
    }
}

// The copy is a model of its own, with a new id, serial and unique display name; undo stacks and
// preview slots are not carried over. Without copyMainMesh the box and placement still describe
// the source's mesh, so they fit only once matching geometry is supplied.
Model::Model(const Model& source, bool copyMainMesh) : _m_serial(nextSerial())
{
    ModelSet* scene = ModelSet::getInstance();
    _m_id = scene->newModelId();
    _m_displayName = scene->uniqueName(source._m_displayName);
    _m_name = source._m_name;
    _m_position = source._m_position;
    _m_boxMax = source._m_boxMax;
    _m_boxMin = source._m_boxMin;
    _m_boxSize = source._m_boxSize;
    _m_boxCentre = source._m_boxCentre;
    if (copyMainMesh)
        _m_mesh.copyFrom(source._m_mesh);
    _m_auxMesh1.copyFrom(source._m_auxMesh1);
    _m_auxMesh2.copyFrom(source._m_auxMesh2);
    _m_hollowCount = source._m_hollowCount;
    _m_scale = source._m_scale;
    _m_referenceScale = source._m_referenceScale;
    _m_rotationMatrix = source._m_rotationMatrix;
    _m_rotationSteps = source._m_rotationSteps;
    _m_previousRotationSteps = source._m_previousRotationSteps;
    _m_colour = source._m_colour.load();
    _m_baseColour = source._m_baseColour;
    _m_colliding = source._m_colliding;
    _m_visible = source._m_visible;
    _m_selected = source._m_selected.load();
    _m_listSelected = source._m_listSelected;
    _m_dropRotation = source._m_dropRotation;
    _m_dropLift = source._m_dropLift;
    _m_dropSizeZ = source._m_dropSizeZ;
    _m_dropScale = source._m_dropScale;
    _m_lift = source._m_lift;
}

Model::~Model()
{
    for (PreviewSlot& slot : _m_previewSlots)
        for (QOpenGLBuffer*& buffer : slot.buffers) {
            delete buffer;
            buffer = nullptr;
        }
    freeUndoState_();
}

// A newly added backup stack must be listed here too, since the destructor relies on this list to
// release the backups held by plain pointer.
void Model::freeUndoState_()
{
    for (QVector<SimpleVertexBackup*>* stack :
         {&_m_stuffFullBackups, &_m_bridgeLabelBackups, &_m_digEmptyBackups, &_m_digHoleBackups,
          &_m_cutBackups, &_m_boolBackups, &_m_areaDeleteBackups, &_m_selTrisTessBackups,
          &_m_selTrisDigOutBackups, &_m_autoRepairBackups, &_m_extractConnBackups,
          &_m_surfaceBlurBackups, &_m_areaSelectBackups})
        clearBackupStack(stack);
}

// Only marks the model and its support group; the meshes and undo stacks stay in place until the
// model is destroyed.
SupportGroup* Model::markDeleted()
{
    _m_deleted = true;
    SupportSetPort* supports = SupportSetPort::instance();
    SupportGroup* group = supports->getSupportGroup(_m_id);
    supports->markModelDeleted(group);
    return group;
}

// The state is kept twice, per element and for the model as a whole, and both have to change
// together.
void Model::setBufferDirty(bool dirty)
{
    _m_mesh.setElementsDirty(dirty);
    _m_buffersDirty = dirty;
}

void Model::resetSlicePreprocess(bool axisTables)
{
    _m_replacePending = true;
    _m_previewDirty = true;
    if (axisTables)
        _m_mesh.clearAxisTables();
    _m_mesh.clearXYGrid();
}

void Model::clearMesh()
{
    _m_mesh.clear();
}

void Model::reverseNormals()
{
    _m_mesh.reverseNormals();
    setBufferDirty(true);
}

// All four box fields are set from one pair of corners so that they cannot disagree: corners 10
// and 30 on an axis give size 20 and centre 20.
void Model::setBox_(const QVector3D& min, const QVector3D& max)
{
    _m_boxMin = min;
    _m_boxMax = max;
    _m_boxSize = max - min;
    _m_boxCentre = (min + max) / 2.0f;
}

// Measures the main mesh alone; the auxiliary meshes do not widen the box.
void Model::updateBoundingBox()
{
    QVector3D min, max;
    _m_mesh.boundingBox(&min, &max);
    setBox_(min, max);
}

// Relies on the cached centre, so the box must be current. For a box from 10 to 30 in x, the
// vertices move by -20 and the box becomes -10 to 10; with keepPlacement the position gains 20,
// which leaves the model where it was.
void Model::recenterMesh(bool keepPlacement)
{
    const QVector3D centre = _m_boxCentre;
    if (!isAtOrigin(centre)) {
        // The auxiliary meshes share the main mesh's coordinates and must take the same shift to
        // stay aligned with it.
        for (ElementMesh* mesh : {&_m_mesh, &_m_auxMesh1, &_m_auxMesh2})
            mesh->translate(-centre);
        _m_mesh.setElementsDirty(true);
        _m_buffersDirty = true;
        if (keepPlacement)
            _m_position += centre;
    }
    // Shifting does not alter the size, so the new box follows from it without another pass over
    // the vertices.
    _m_boxCentre = QVector3D();
    _m_boxMin = -_m_boxSize / 2.0f;
    _m_boxMax = _m_boxSize / 2.0f;
}

void Model::recenterMeshZ()
{
    centreMeshZ();
    _m_position.setZ(standingHeight());
}

void Model::centreMeshZ()
{
    updateBoundingBox();
    if (_m_boxCentre.z() != 0.0f) {
        _m_mesh.translateZ(_m_boxCentre.z());
        _m_mesh.setElementsDirty(true);
        _m_buffersDirty = true;
    }
    const float half = standingHeight();
    _m_boxCentre.setZ(0.0f);
    _m_boxMax.setZ(half);
    _m_boxMin.setZ(-half);
}

void Model::cleanSupportParts_()
{
    SupportSetPort* supports = SupportSetPort::instance();
    supports->editParts(supports->getSupportGroup(_m_id),
                        [](QVector<MeshElement*>& elements, QVector3D&, QVector3D&) {
                            for (MeshElement* element : elements)
                                dropFarTriangles(element);
                        });
}

// The order matters: the box is measured on finalized vertices, and recentering uses that box.
// Dropping to the platform is left out when the placement is to be kept, as it would change it.
void Model::finishMeshUpdate(bool cleanSupports, bool keepPlacement)
{
    _m_mesh.finalizeVertices();
    updateBoundingBox();
    if (cleanSupports)
        cleanSupportParts_();
    recenterMesh(keepPlacement);
    if (!keepPlacement)
        dropToPlatform();
    // Needed even though recenterMesh sets the same flags, because it leaves them alone when the
    // centre is already at the origin.
    setBufferDirty(true);
}

void Model::saveLoadedSize()
{
    // The vertices carry the reference scale already: the stored size is
    // the one scale factor 1 stands for.
    const Vec3d box = Vec3d::fromQVector3D(_m_boxSize);
    // A box 50 wide at reference scale 2 is stored as 25. The box must be current and no component
    // of the reference scale may be zero.
    _m_loadedSize = Vec3d(box.x / _m_referenceScale.x, box.y / _m_referenceScale.y, box.z / _m_referenceScale.z);
}

void Model::clearPreviewSlot(int axis, int side)
{
    // Three axes with two sides each share one array, so axis 2, side 1 is slot 5. A slot number
    // outside 0 to 5 is ignored.
    const int index = 2 * axis + side;
    if (index < 0 || index >= 6)
        return;
    // Only the vertex lists are emptied; the slot's OpenGL buffers are not touched.
    for (QVector<float>& vertices : _m_previewSlots[index].vertices)
        vertices.resize(0);
}

// The search radius shrinks to the best distance so far. The comparison is strict, so a surface
// exactly at radius is not found and the first of equally near triangles wins. On false, neither
// output has been written.
bool Model::nearestSurfacePoint(const QVector3D& p, float radius, QVector3D* point,
                                QVector3D* normal)
{
    double best = radius;
    Box3f query = Box3f::fromPoint(p);
    query.expand(radius);
    const QVector3D box[2] = {QVector3D(query.minX, query.minY, query.minZ),
                              QVector3D(query.maxX, query.maxY, query.maxZ)};
    bool found = false;
    MeshIterator it(&_m_mesh);
    QVector3D v[3], n;
    while (it.nextTriangleInBox(box, v, &n)) {
        // A cheap test ahead of the exact distance: once a hit at 3 is known, a triangle whose box
        // lies 4 away along an axis is passed over.
        Box3f reach;
        printerHelper::triangleBoundingBox(v[0], v[1], v[2], reach);
        reach.expand(best);
        if (!reach.contains(p))
            continue;
        QVector3D closest;
        const double d = printerHelper::distancePointToTriangle(p, v, n, closest);
        if (d < best) {
            best = d;
            *point = closest;
            *normal = n;
            found = true;
        }
    }
    return found;
}

void Model::segmentHits(const QVector3D& a, const QVector3D& b,
                        std::vector<std::pair<QVector3D, QVector3D>>* hits, double tolerance)
{
    hits->clear();
    Box3f query = Box3f::fromTwoPoints(a, b, false);
    // The margin also gives thickness to the box of a segment parallel to an axis, which would
    // otherwise be flat.
    query.expand(tolerance);
    const QVector3D box[2] = {QVector3D(query.minX, query.minY, query.minZ),
                              QVector3D(query.maxX, query.maxY, query.maxZ)};
    MeshIterator it(&_m_mesh);
    QVector3D v[3], n;
    while (it.nextTriangleInBox(box, v, &n)) {
        QVector3D x;
        // Hits are listed in the order of the walk, not along the segment. Each triangle is tested
        // by itself, so a crossing on a shared edge can appear more than once.
        if (printerHelper::segmentTriangleIntersection(a, b, v, n, x, tolerance, true))
            hits->emplace_back(x, n);
    }
}

void Model::rememberSupportParams()
{
    const SupportParaPort* para = SupportParaPort::instance();
    _m_supportDensity = float(para->densityPercent());
    _m_supportTipUpDiameter = float(para->tipUpDiameter());
    _m_supportMiddleDiameter = float(para->middleDiameter());
}

// The remembered values are floats while the current ones are doubles, so exact comparison would
// report changes that never happened: 0.4 stored as a float is about 0.400000006. Differences up
// to 0.001 count as unchanged.
bool Model::supportParamsChanged() const
{
    const SupportParaPort* para = SupportParaPort::instance();
    return std::fabs(double(_m_supportDensity) - para->densityPercent()) > 0.001 ||
           std::fabs(double(_m_supportTipUpDiameter) - para->tipUpDiameter()) > 0.001 ||
           std::fabs(double(_m_supportMiddleDiameter) - para->middleDiameter()) > 0.001;
}

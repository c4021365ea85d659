#include "tools/DigEmptyJob.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <tuple>
#include <unordered_map>

#include "core/ElementMesh.h"
#include "core/GuiRenderLock.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathUtils.h"
#include "geometry/CutBottom.h"
#include "settings/CurrentMachinePara.h"
#include "geometry/Triangulate.h"
#include "jobs/GuiThreadBake.h"
#include "slicer/GridSurfaceBuilder.h"
#include "slicer/Hollow.h"
#include "slicer/HollowCellGrid.h"
#include "slicer/SlicerJob.h"
#include "slicer/TiledInfill.h"
#include "tools/DigEmptyKeptCoordinates.h"
#include "tools/OperationHelpers.h"
#include "core/ViewStatePort.h"

namespace {

// Height of the bottom slice that the bottom side cuts and rebuilds.
constexpr float bottomCut = 0.2f;
constexpr double floorScale = 200.0;

uint64_t packKey(int64_t x, int64_t y)
{
    return (uint64_t(uint32_t(int32_t(x))) << 32) | uint32_t(int32_t(y));
}

// The triangulator's grid cell of an outline point: it truncates.
uint64_t outlineKey(const QVector2D& p)
{
    return packKey(int64_t(double(p.x()) * floorScale), int64_t(double(p.y()) * floorScale));
}

// A corner it returns is a grid value divided back; rounding finds the
// cell again where truncating could fall one below.
uint64_t cornerKey(const QVector2D& p)
{
    return packKey(std::llround(double(p.x()) * floorScale), std::llround(double(p.y()) * floorScale));
}

// The open corners the cut left on the model at its height. The cut keeps a
// corner that lay within its tolerance of the plane where it was, so the
// side band takes the corner itself where the outline's point stands at the
// cut height: the band then meets the model edge to edge.
class CutRim
{
public:
    static constexpr float tolerance = 0.002f;

    CutRim(ElementMesh& mesh, float height)
    {
        std::map<std::pair<QVector3D, QVector3D>, int, EdgeOrder> uses;
        MeshIterator walk(&mesh);
        QVector3D v[3];
        while (walk.nextLiveTriangle(v))
            for (int k = 0; k < 3; ++k) {
                const QVector3D& a = v[k];
                const QVector3D& b = v[(k + 1) % 3];
                ++uses[EdgeOrder::less(a, b) ? std::make_pair(a, b) : std::make_pair(b, a)];
            }
        for (const auto& [edge, count] : uses)
            if (count == 1)
                for (const QVector3D& p : {edge.first, edge.second})
                    if (std::fabs(p.z() - height) <= tolerance)
                        cells_[cellOf_(p.x(), p.y())].push_back(p);
    }

    QVector3D snap(const QVector3D& p) const
    {
        QVector3D best = p;
        float bestDistance = tolerance;
        forEachWithinTolerance_(p, [&](const QVector3D& q) {
            const float d = (q - p).length();
            if (d <= bestDistance) {
                bestDistance = d;
                best = q;
            }
        });
        return best;
    }

    // The open corners other than a and b that lie within the tolerance of
    // the segment between them, in order from a. Where the cut left rim
    // edges shorter than the tolerance, or about as short (corners a few
    // micrometres apart), its outline keeps fewer corners than the rim has,
    // and the band must take in the others to meet the rim edge to edge.
    std::vector<QVector3D> cornersAlong(const QVector3D& a, const QVector3D& b) const
    {
        const QVector3D ab = b - a;
        const float squaredLength = ab.lengthSquared();
        if (!(squaredLength > 0))
            return {};
        std::vector<std::pair<float, QVector3D>> found;
        // Samples no farther apart than a cell: every point within the
        // tolerance of the segment is then in a cell next to a sample's.
        const int samples = int(std::sqrt(squaredLength) / cellSize_) + 1;
        for (int i = 0; i <= samples; ++i)
            forEachWithinCells_(a + ab * (float(i) / float(samples)), [&](const QVector3D& q) {
                const float t = QVector3D::dotProduct(q - a, ab) / squaredLength;
                if (q != a && q != b && t > 0 && t < 1 && (a + ab * t - q).length() <= tolerance)
                    found.push_back({t, q});
            });
        std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) {
            return x.first < y.first || (x.first == y.first && EdgeOrder::less(x.second, y.second));
        });
        std::vector<QVector3D> corners;
        for (const auto& f : found)
            if (std::find(corners.begin(), corners.end(), f.second) == corners.end())
                corners.push_back(f.second);
        return corners;
    }

private:
    template <typename Visit>
    void forEachWithinCells_(const QVector3D& p, Visit visit) const
    {
        const auto [cx, cy] = cellOf_(p.x(), p.y());
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto it = cells_.find({cx + dx, cy + dy});
                if (it == cells_.end())
                    continue;
                for (const QVector3D& q : it->second)
                    visit(q);
            }
    }

    template <typename Visit>
    void forEachWithinTolerance_(const QVector3D& p, Visit visit) const
    {
        forEachWithinCells_(p, [&](const QVector3D& q) {
            if ((q - p).length() <= tolerance)
                visit(q);
        });
    }

    struct EdgeOrder
    {
        static bool less(const QVector3D& a, const QVector3D& b)
        {
            return std::make_tuple(a.x(), a.y(), a.z()) < std::make_tuple(b.x(), b.y(), b.z());
        }
        bool operator()(const std::pair<QVector3D, QVector3D>& a, const std::pair<QVector3D, QVector3D>& b) const
        {
            if (a.first != b.first)
                return less(a.first, b.first);
            return less(a.second, b.second);
        }
    };
    static constexpr float cellSize_ = 4 * tolerance;
    static std::pair<int, int> cellOf_(float x, float y)
    {
        return {int(std::floor(x / cellSize_)), int(std::floor(y / cellSize_))};
    }
    std::map<std::pair<int, int>, std::vector<QVector3D>> cells_;
};

} // namespace

DigEmptyJob::DigEmptyJob(DigEmptyOp* owner, const OperationRecord& r, qint64 runId)
    : op(owner),
      record(r),
      latticeRotation(QQuaternion::rotationTo(QVector3D(0, 0, -1), QVector3D(1, 1, 1))),
      inverseRotation(QQuaternion::rotationTo(QVector3D(1, 1, 1), QVector3D(0, 0, -1))),
      runId_(runId),
      hollow_(std::make_unique<Hollow>())
{
    name = QStringLiteral("digEmptyJob");
    reportProgress = true;
    edits.resize(record.models.size());
}

DigEmptyJob::~DigEmptyJob() = default;

void DigEmptyJob::exec()
{
    ModelSet* scene = ModelSet::getInstance();
    for (int i = 0; i < record.models.size(); ++i) {
        if (cancelRequested)
            return;
        Model* model = record.models.at(i);
        const quint64 serial = i < record.modelSerials.size() ? record.modelSerials.at(i) : 0;
        hollow_->reset();
        grid_.reset();
        wallFront_.clear();
        infill_.clear();
        // The scene may have dropped a model while the job waited.
        if (!scene->contains(model, serial) || model->_m_deleted)
            continue;
        // The hollow works on the mesh as placed; the window reads the model
        // while the bake rewrites it, so the bake is the GUI thread's.
        bakeOnGuiThread(model);
        if (!scene->contains(model, serial) || model->_m_deleted)
            continue;
        waitForUpload_(model);
        {
            QMutexLocker lock(&model->_m_mutex);
            if (twoFieldForm) {
                model->_m_auxMesh1.clear();
                model->_m_auxMesh2.clear();
            }
            edits[i].marksBefore = DigEmptyOp::CavityMarks::of(*model);
            model->_m_hollowed = false;
            edits[i].kept = std::make_shared<const DigEmptyKeptCoordinates>(*model);
        }
        hollowModel_(model, edits[i]);
        QMutexLocker lock(&model->_m_mutex);
        // A hollow that added nothing leaves an earlier one's cavity marked.
        if (!edits[i].applied)
            edits[i].marksBefore.writeInto(*model);
        if (!cancelRequested)
            model->setBufferDirty(true);
    }
    setProgress(0.0f);
}

void DigEmptyJob::applyOutcome()
{
    // Before the edits go back: an undo made while the job ran reverts them
    // at once, placement included.
    settleHollowedModels_();
    if (op)
        op->recordEdits(runId_, edits);
    // The slicing job keeps the fill density the latest hollow was made
    // under; read here, on the GUI thread that edits it.
    if (hollowedAny_)
        SlicerJob::getInstance()->infillDensity = float(CurrentMachinePara::getInstance()->fillDensity);
    if (cancelRequested) {
        for (Model* model : record.models) {
            if (!ModelSet::getInstance()->contains(model))
                continue;
            QMutexLocker lock(&model->_m_mutex);
            model->_m_mesh.removeEmptyTailElements();
        }
    }
    emit ViewStatePort::instance()->updateRequestSig();
}

// The view reads the placement and the box without the model's lock: the
// models the run gave a new surface are centred on it and dropped onto the
// plate here, on the GUI thread. A new outer surface is the model's own
// shape from now on, its turn and scale reset, the old ones kept for the
// undo.
void DigEmptyJob::settleHollowedModels_()
{
    ModelSet* scene = ModelSet::getInstance();
    for (int i = 0; i < record.models.size() && i < edits.size(); ++i) {
        Model* model = record.models.at(i);
        const quint64 serial = i < record.modelSerials.size() ? record.modelSerials.at(i) : 0;
        if (!edits[i].applied || !scene->contains(model, serial) || model->_m_deleted)
            continue;
        {
            // The turn and scale the frames draw the model with go with the
            // move: a frame between them showed the new surface turned again.
            GuiRenderLock frame;
            if (side != DigEmptyOp::inner)
                model->saveCurrentStatus();
            settleEditedPlacement(model, false);
            if (side != DigEmptyOp::inner) {
                model->resetAxesAndScale();
                model->saveLoadedSize();
            }
        }
        // The slicer's tables were made for the corners before the move.
        QMutexLocker lock(&model->_m_mutex);
        model->resetSlicePreprocess(true);
    }
}

// The view uploads pending buffers on its next frame; without a view, or
// when it does not come round in time, the job goes on regardless.
void DigEmptyJob::waitForUpload_(Model* model)
{
    ViewStatePort* view = ViewStatePort::instance();
    emit view->updateRequestSig();
    if (!view->firstFramePainted)
        return;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < uploadWaitMs && !cancelRequested) {
        {
            QMutexLocker lock(&model->_m_mutex);
            if (!model->_m_buffersDirty)
                return;
        }
        QThread::msleep(10);
    }
}

float DigEmptyJob::boundedThickness_(const Model* model) const
{
    const QVector3D size = model->_m_boxMax - model->_m_boxMin;
    const double e = std::pow(double(size.x()) * size.y() * size.z() / maxCells, 0.333333);
    const double cellsPerWall = 2;
    return cellsPerWall * e > double(thickness) ? float(cellsPerWall * e) : thickness;
}

void DigEmptyJob::hollowModel_(Model* model, DigEmptyOp::ModelEdit& edit)
{
    emit infoSig(tr("Hollow..."));
    setProgress(0.01f);
    const float lowest = model->_m_boxMin.z();
    const float cutHeight = lowest + bottomCut;
    std::vector<std::vector<QVector2D>> outlines;
    if (side == DigEmptyOp::bottom) {
        {
            QMutexLocker lock(&model->_m_mutex);
            model->_m_mesh.switchToNewElement();
        }
        CutBottom cutter;
        cutModelBottom(cutter, model, cutHeight, outlines);
        QMutexLocker lock(&model->_m_mutex);
        model->_m_mesh.backupToSimpleVertex(&model->_m_digEmptyBackups);
        ++edit.backups;
    }
    {
        QMutexLocker lock(&model->_m_mutex);
        model->_m_mesh.switchToNewElement();
    }
    wall_ = boundedThickness_(model);
    SlicerElement element;
    element.mesh = &model->_m_mesh;
    element.modelId = model->_m_id;
    hollow_->setWallProfile(precision, wall_);
    hollow_->run(element, this, side == DigEmptyOp::bottom);
    if (cancelRequested) {
        takeBackBottomCut_(model, edit);
        return;
    }
    if (model->_m_deleted) {
        // Deleted by the user meanwhile: the engine left it alone, and its
        // wall was never too thick.
        QMutexLocker lock(&model->_m_mutex);
        model->_m_mesh.removeEmptyTailElements();
        return;
    }
    setProgress(0.92f);
    if (infillKind != -1 && !buildInfill_(model)) {
        if (cancelRequested)
            return;
        setProgress(1.0f);
        QMutexLocker lock(&model->_m_mutex);
        model->_m_mesh.removeEmptyTailElements();
        return;
    }
    setProgress(0.99f);
    if (side == DigEmptyOp::bottom)
        rebuildBottom_(model, outlines, cutHeight);
    if (hollow_->result.empty()) {
        errorText = tr("Cann't hollow with the thickness !");
        QMutexLocker lock(&model->_m_mutex);
        model->_m_mesh.removeEmptyTailElements();
        if (side == DigEmptyOp::bottom) {
            // The cut and the rebuilt bottom stay: keep them in the cut's backup.
            model->setBufferDirty(true);
            model->resetSlicePreprocess(true);
        }
        return;
    }
    applyResult_(model, edit);
    setProgress(1.0f);
}

// A stopped run leaves the model as it was: the bottom side's cut left it
// open below until the rebuilt floor closes it, so the cut goes back too.
void DigEmptyJob::takeBackBottomCut_(Model* model, DigEmptyOp::ModelEdit& edit)
{
    QMutexLocker lock(&model->_m_mutex);
    for (; edit.backups > 0; --edit.backups)
        model->_m_mesh.restoreFromSimpleVertex(&model->_m_digEmptyBackups);
    model->setBufferDirty(true);
    model->resetSlicePreprocess(true);
}

void DigEmptyJob::rebuildBottom_(Model* model, const std::vector<std::vector<QVector2D>>& outlines,
                                 float cutHeight)
{
    const float lowest = model->_m_boxMin.z();
    Triangulate triangulate(floorScale, false);
    QMutexLocker lock(&model->_m_mutex);
    ElementMesh& mesh = model->_m_mesh;
    const CutRim rim(mesh, cutHeight);
    for (std::vector<QVector2D> path : outlines) {
        if (path.size() > 1 && path.front() == path.back())
            path.pop_back();
        if (path.size() < 3)
            continue;
        // The floor's corners are the outline's own points, so that the
        // floor meets the side band edge to edge.
        std::unordered_map<uint64_t, QVector2D> source;
        for (const QVector2D& p : path)
            source[outlineKey(p)] = p;
        triangulate.triangulatePath(path, true);
        std::vector<QVector2D> corners;
        triangulate.getTriPnts(TriangulateTri::Solid, corners);
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            QVector3D c[3];
            for (int k = 0; k < 3; ++k) {
                const auto it = source.find(cornerKey(corners[i + size_t(k)]));
                const QVector2D p = it != source.end() ? it->second : corners[i + size_t(k)];
                c[k] = QVector3D(p, lowest);
            }
            mesh.addTriangle(c[2], c[1], c[0]);
        }
        for (size_t i = 0; i < path.size(); ++i) {
            const QVector2D& a = path[i];
            const QVector2D& b = path[(i + 1) % path.size()];
            // The band's foot takes the floor's corners: outline points that
            // share a cell of the triangulator's grid are one corner of the
            // floor, and the band's foot between them shrinks to that corner.
            const QVector3D a0(source.at(outlineKey(a)), lowest), b0(source.at(outlineKey(b)), lowest);
            const QVector3D a1 = rim.snap(QVector3D(a, cutHeight)), b1 = rim.snap(QVector3D(b, cutHeight));
            if (a0 != b0)
                mesh.addTriangle(a0, b0, b1);
            // The band's top edge runs from b1 back to a1 through the rim's
            // corners on it, fanned from a0.
            QVector3D upper = b1;
            const std::vector<QVector3D> between = rim.cornersAlong(a1, b1);
            for (auto m = between.rbegin(); m != between.rend(); ++m) {
                mesh.addTriangle(upper, *m, a0);
                upper = *m;
            }
            mesh.addTriangle(upper, a1, a0);
        }
    }
}

void DigEmptyJob::applyResult_(Model* model, DigEmptyOp::ModelEdit& edit)
{
    QMutexLocker lock(&model->_m_mutex);
    ElementMesh& mesh = model->_m_mesh;
    const std::vector<QVector3D>& shell = hollow_->result;
    // The cavity starts at this shell unless an earlier one is marked: after
    // an outer or a bottom side none is, though the count has gone up.
    if (side == DigEmptyOp::inner && model->_m_innerShellFirst < 0)
        model->_m_innerShellFirst = mesh.elements.size() - 1;
    addInfill_(mesh);
    if (side == DigEmptyOp::outer) {
        MeshIterator walk(&mesh);
        QVector3D v[3];
        std::vector<TriangleRef> old;
        while (walk.nextLiveTriangle(v))
            old.push_back(walk.currentTriangleRef());
        for (const TriangleRef& ref : old)
            mesh.removeTriangle(ref);
        // An earlier cavity went with the old surface.
        model->_m_innerShellFirst = model->_m_innerShellLast = -1;
        // The engine's surface faces into the cavity; as the model's own
        // surface it must face out.
        for (size_t i = 0; i + 2 < shell.size(); i += 3)
            mesh.addTriangle(shell[i + 2], shell[i + 1], shell[i]);
    } else {
        for (size_t i = 0; i + 2 < shell.size(); i += 3)
            mesh.addTriangle(shell[i], shell[i + 1], shell[i + 2]);
        if (side == DigEmptyOp::inner) {
            model->_m_innerShellLast = mesh.elements.size() - 1;
            // With or without infill the cavity's own overhangs take no
            // supports: a drain hole opens them to rays cast from below.
            model->_m_hollowed = true;
        }
    }
    mesh.backupToSimpleVertex(&model->_m_digEmptyBackups);
    ++edit.backups;
    edit.applied = true;
    // Model-space corners and the old placement until the outcome is applied
    // on the GUI thread, which centres the mesh and drops it onto the plate.
    mesh.finalizeVertices();
    model->setBufferDirty(true);
    model->resetSlicePreprocess(true);
    ++model->_m_hollowCount;
    hollowedAny_ = true;
}

void DigEmptyJob::addInfill_(ElementMesh& mesh) const
{
    const bool lattice = infillKind == 0;
    for (const InfillTriangle& t : infill_) {
        if (lattice)
            mesh.addTriangle(inverseRotation.rotatedVector(t.v[0]), inverseRotation.rotatedVector(t.v[1]),
                             inverseRotation.rotatedVector(t.v[2]));
        else
            mesh.addTriangle(t.v[0], t.v[1], t.v[2]);
    }
}

bool DigEmptyJob::buildInfill_(Model* model)
{
    ElementMesh work;
    QVector3D lo, hi;
    copyWorkingMesh_(model, work, lo, hi);
    const double cell = double(wall_) / cellsPerWall;
    grid_ = std::make_unique<HollowCellGrid>();
    grid_->build(lo, hi, cell);
    samplingStep_ = float(samplingFactor * cell);
    sweepZ_(work, lo, hi);
    if (cancelRequested)
        return false;
    setProgress(0.95f);
    sweepY_(work, lo, hi);
    if (cancelRequested)
        return false;
    setProgress(0.98f);
    if (!grid_->floodOutside([this] { return cancelRequested.load(); })) {
        errorText = tr("The model is too thin for infill with this wall thickness.");
        return false;
    }
    if (cancelRequested)
        return false;
    wallFront_ = grid_->wallFront(cellsPerWall);
    return fillInterior_(model);
}

// The sweeps read a private copy of the surface, turned into the lattice's
// frame when the lattice needs it: the model itself is never rotated, so
// the view and a cancel see it unchanged.
void DigEmptyJob::copyWorkingMesh_(Model* model, ElementMesh& work, QVector3D& lo, QVector3D& hi) const
{
    const bool lattice = infillKind == 0;
    QMutexLocker lock(&model->_m_mutex);
    MeshIterator walk(&model->_m_mesh);
    QVector3D v[3];
    while (walk.nextLiveTriangle(v)) {
        if (lattice)
            work.addTriangle(latticeRotation.rotatedVector(v[0]), latticeRotation.rotatedVector(v[1]),
                             latticeRotation.rotatedVector(v[2]));
        else
            work.addTriangle(v[0], v[1], v[2]);
    }
    work.finishBuilding();
    lo = model->_m_boxMin;
    hi = model->_m_boxMax;
    if (!lattice)
        return;
    const QVector3D a = lo, b = hi;
    lo = QVector3D(FLT_MAX, FLT_MAX, FLT_MAX);
    hi = -lo;
    for (int k = 0; k < 8; ++k) {
        const QVector3D c = latticeRotation.rotatedVector(
            QVector3D(k & 1 ? b.x() : a.x(), k & 2 ? b.y() : a.y(), k & 4 ? b.z() : a.z()));
        for (int axis = 0; axis < 3; ++axis) {
            lo[axis] = std::min(lo[axis], c[axis]);
            hi[axis] = std::max(hi[axis], c[axis]);
        }
    }
    const QVector3D grow(0.01f, 0.01f, 0.01f);
    lo -= grow;
    hi += grow;
}

void DigEmptyJob::sweepZ_(ElementMesh& work, const QVector3D& lo, const QVector3D& hi)
{
    work.preProcessSlicer(2, 0.01);
    Box2f window;
    window.setRange(lo.x(), hi.x(), lo.y(), hi.y());
    // The lattice's box is grown already.
    if (infillKind != 0)
        window.expand(0.01);
    sweep_(work, ShellSection::acrossZ, lo.z(), hi.z(), window, 0.93f, 0.94f);
}

void DigEmptyJob::sweepY_(ElementMesh& work, const QVector3D& lo, const QVector3D& hi)
{
    work.preProcessSlicer(1, 0.01);
    Box2f window;
    window.setRange(lo.x(), hi.x(), lo.z(), hi.z());
    sweep_(work, ShellSection::acrossY, lo.y(), hi.y(), window, 0.96f, 0.97f);
}

// Planes closer than a cell, so that the marked cells form a skin the
// flood cannot cross.
void DigEmptyJob::sweep_(ElementMesh& work, ShellSection::Plane plane, float low, float high, const Box2f& window,
                         float firstProgress, float secondProgress)
{
    ShellSection section(plane);
    const int a = int((double(high) - double(low)) / double(samplingStep_) + 2.0);
    std::vector<ShellSection::Polyline> lines;
    for (int i = 0; i <= a; ++i) {
        if (cancelRequested)
            return;
        if (i == a * 5 / 13)
            setProgress(firstProgress);
        if (i == a * 10 / 13)
            setProgress(secondProgress);
        const float position = float(double(low) + (double(high) - double(low)) * i / a);
        lines.clear();
        section.sectionPolylines(&work, position, window, lines);
        markPolylines_(lines, plane, position);
    }
}

void DigEmptyJob::markPolylines_(const std::vector<ShellSection::Polyline>& lines, ShellSection::Plane plane,
                                 float position)
{
    for (const ShellSection::Polyline& line : lines)
        for (size_t k = 0; k + 1 < line.size(); ++k) {
            const QVector2D p = line[k], d = line[k + 1] - p;
            const int n = int(std::max(std::fabs(d.x()), std::fabs(d.y())) / samplingStep_) + 1;
            for (int l = 1; l <= n; ++l) {
                const QVector2D q = p + d * (float(l) / float(n));
                if (plane == ShellSection::acrossZ)
                    grid_->markSurface(q.x(), q.y(), position);
                else
                    grid_->markSurface(q.x(), position, q.y());
            }
        }
}

bool DigEmptyJob::fillInterior_(Model* model)
{
    if (side != DigEmptyOp::inner)
        return true;
    if (infillKind == 0) {
        GridSurfaceBuilder::FaceTables faces = GridSurfaceBuilder::collectFaces(*grid_, wallFront_);
        GridSurfaceBuilder builder;
        builder.build(faces, *grid_, fillDensity, infill_);
    } else if ((infillKind == 1 || infillKind == 2) && !twoFieldForm) {
        if (!TiledInfill::build(*grid_, infillCellModel, infill_))
            errorText = tr("The infill cell model \"infill_model_cut.stl\" is missing; hollowed without infill.");
    } else {
        return true;
    }
    QMutexLocker lock(&model->_m_mutex);
    model->_m_hollowed = true;
    return true;
}

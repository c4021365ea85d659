/*
 * Grows the last face selection step across shared edges to the faces that project into the drawn
 * mask. readFaces copies the faces near the step's box under the model's lock, exec walks that
 * copy without touching the mesh, and finish writes the reached slots into the selection. Slot
 * numbers tie the three together, so readFaces and finish both compare the mask size before
 * relying on them.
 */
#include "meshedit/SelMissTrisJob.h"

#include <QMutexLocker>

#include <map>
#include <tuple>
#include <vector>

#include "core/MeshElement.h"
#include "core/Model.h"
#include "meshedit/SelMissTrisOp.h"
#include "scene/AreaSelectData.h"
#include "tools/OperationHelpers.h"

namespace {

using Point = std::tuple<float, float, float>;
using EdgeKey = std::pair<Point, Point>;

// Corners are compared by their exact coordinates, so two faces are neighbours only where their
// corners are equal, not merely close.
Point pointOf(const QVector3D& v)
{
    return {v.x(), v.y(), v.z()};
}

EdgeKey edgeOf(const QVector3D& a, const QVector3D& b)
{
    const Point pa = pointOf(a), pb = pointOf(b);
    // The smaller point goes first, so that two faces running along the edge in opposite
    // directions get the same key.
    return pa < pb ? EdgeKey(pa, pb) : EdgeKey(pb, pa);
}

bool boxesOverlap(const Box3f& a, const QVector3D* c)
{
    for (int axis = 0; axis < 3; ++axis) {
        // Tests the triangle's bounding box, not the triangle itself. Boxes that only touch count
        // as overlapping.
        const float lo = std::min({c[0][axis], c[1][axis], c[2][axis]});
        const float hi = std::max({c[0][axis], c[1][axis], c[2][axis]});
        const float boxLo = axis == 0 ? a.minX : axis == 1 ? a.minY : a.minZ;
        const float boxHi = axis == 0 ? a.maxX : axis == 1 ? a.maxY : a.maxZ;
        if (hi < boxLo || lo > boxHi)
            return false;
    }
    return true;
}

} // namespace

SelMissTrisJob::SelMissTrisJob(SelMissTrisOp* operation, const OperationRecord& rec, SelectionStep step)
    : MeshEditJob(operation, rec, QStringLiteral("selMissTrisJob")), step_(std::move(step))
{
}

bool SelMissTrisJob::insideMask(const SelectionStep& step, const QVector3D& p)
{
    const QVector4D clip = step.toClip * QVector4D(p, 1.0f);
    double x = clip.x(), y = clip.y();
    // The perspective divide. A w of 1 needs none, and a w of 0 would divide by zero.
    if (clip.w() != 1.0f && clip.w() != 0.0f) {
        x /= clip.w();
        y /= clip.w();
    }
    const double w = step.viewportWidth, h = step.viewportHeight;
    // Maps -1..1 to pixels, with y turned over because image rows run downwards. In a viewport of
    // 800 by 600 the centre (0, 0) lands on column 400, row 299.
    const int px = int((x + 1) * w * 0.5);
    const int py = int((h - 1) - (y + 1) * h * 0.5);
    if (px < step.maskRect.left() || px > step.maskRect.right() || py < step.maskRect.top()
        || py > step.maskRect.bottom())
        return false;
    // Keeps the pixel read below within the image.
    if (px >= step.pickWidth || py >= step.pickHeight || !step.maskImage.valid(px, py))
        return false;
    return qRed(step.maskImage.pixel(px, py)) != 0;
}

void SelMissTrisJob::readFaces(SelectionStep& step)
{
    Model* model = step.model;
    constexpr int removed = int(MeshElement::removedFlag >> 28);
    QMutexLocker lock(&model->_m_mutex);
    const int slotCount = int(model->_m_mesh.triangleCount());
    // With another slot count the step's slot numbers would name other triangles. No faces are
    // read then, and exec reaches nothing.
    if (slotCount != step.mask.size())
        return;
    for (int i = 0; i < slotCount; ++i) {
        std::array<QVector3D, 3> c;
        QVector3D normal;
        int flags = 0;
        model->_m_mesh.triangleAt(i, c.data(), &normal, &flags);
        if (flags != removed && boxesOverlap(step.box, c.data()))
            step.faces.emplace_back(i, c);
    }
}

void SelMissTrisJob::exec()
{
    struct Face
    {
        int slot;
        QVector3D c[3];
    };
    std::vector<Face> faces;
    // From mesh slot to index in faces; -1 stands for a slot whose face was not read.
    std::vector<int> faceOfSlot(size_t(step_.mask.size()), -1);
    for (const auto& entry : step_.faces) {
        faceOfSlot[size_t(entry.first)] = int(faces.size());
        faces.push_back({entry.first, {entry.second[0], entry.second[1], entry.second[2]}});
    }
    // An edge may list more than two faces, and the walk goes on to all of them.
    std::map<EdgeKey, std::vector<int>> edges;
    for (size_t t = 0; t < faces.size(); ++t)
        for (int k = 0; k < 3; ++k)
            edges[edgeOf(faces[t].c[k], faces[t].c[(k + 1) % 3])].push_back(int(t));
    std::vector<bool> visited(faces.size(), false);
    // A corner not seen before comes out of the map as 0, untested, so a corner shared by many
    // faces is projected once.
    std::map<Point, uint8_t> cornerState; // 1 inside, 2 outside
    std::vector<int> queue;
    for (int slot : step_.changedFaces) {
        if (slot < 0 || slot >= int(faceOfSlot.size()) || faceOfSlot[size_t(slot)] < 0)
            continue;
        const int t = faceOfSlot[size_t(slot)];
        if (!visited[size_t(t)]) {
            visited[size_t(t)] = true;
            queue.push_back(t);
        }
    }
    // The step's own faces fill the front of the queue; what follows them is newly found.
    const size_t seeds = queue.size();
    for (size_t q = 0; q < queue.size(); ++q) {
        const Face& face = faces[size_t(queue[q])];
        for (int k = 0; k < 3; ++k)
            for (int t : edges[edgeOf(face.c[k], face.c[(k + 1) % 3])]) {
                if (visited[size_t(t)])
                    continue;
                // Set before the test, so a face that fails is not tried again from its other
                // edges.
                visited[size_t(t)] = true;
                bool inside = false;
                for (const QVector3D& corner : faces[size_t(t)].c) {
                    uint8_t& state = cornerState[pointOf(corner)];
                    if (state == 0)
                        state = insideMask(step_, corner) ? 1 : 2;
                    // One corner inside is enough to take the face, and the rest need no test.
                    if (state == 1) {
                        inside = true;
                        break;
                    }
                }
                if (inside)
                    queue.push_back(t);
            }
    }
    grownBox_ = step_.box;
    // Starts behind the seeds, which the step has already changed. The box grows only when faces
    // are added.
    for (size_t q = seeds; q < queue.size(); ++q) {
        const Face& face = faces[size_t(queue[q])];
        reached_.append(face.slot);
        if (!step_.removing)
            for (const QVector3D& c : face.c)
                grownBox_.extend(c);
    }
}

void SelMissTrisJob::finish(SceneEdit&)
{
    AreaSelectData* selection = AreaSelectData::getInstance();
    if (reached_.isEmpty() || selection->currentModel != step_.model || !isLiveModel(step_.model))
        return;
    // The slots found are those of the mesh without its highlight.
    selection->updateFaceMask(false);
    // The refreshed mask no longer matches the slots, so the result is dropped, but the highlight
    // is still applied again.
    if (selection->faceMask.size() != step_.mask.size()) {
        selection->applySelectionHighlight(true);
        return;
    }
    const char value = step_.removing ? 0 : 1;
    for (int slot : qAsConst(reached_))
        selection->faceMask[slot] = value;
    // The last box belongs to this step: removing drops it, adding widens it to take in the new
    // faces.
    if (!selection->changedBoxes.empty()) {
        if (step_.removing)
            selection->changedBoxes.pop_back();
        else
            selection->changedBoxes.back() = grownBox_;
    }
    selection->applySelectionHighlight(true);
}

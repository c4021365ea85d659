/*
 * Hollows a model by sliding a window of 2n + 1 sliced levels along z and eroding the contours of
 * the middle level by those around it. run() builds the levels, fills both windows on the calling
 * thread, fixes where the sweeps meet and starts them as two pool tasks. For each middle a sweep
 * loads and links one level, gathers linked contours, intersects their erosions and posts the wall
 * to its lane. The joined pieces and the seam between the sweeps are welded last. Levels and
 * profile are read unlocked, as neither changes meanwhile. Set the wall profile before run(), and
 * call reset() between runs.
 */
#include "slicer/Hollow.h"

#include <QMutexLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/ElementMesh.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/PathUtils.h"
#include "geometry/ContourNesting.h"
#include "geometry/PlaneSection.h"
#include "geometry/PolygonOffsetter.h"
#include "geometry/Triangulate.h"
#include "geometry/TwoLayerMatchPaths.h"
#include "geometry/TwoLayerSegsPrepro.h"
#include "jobs/Job.h"
#include "slicer/HollowSeams.h"

namespace {

// Coordinates are truncated toward zero onto a grid of 1/500 unit, so 1.2345 becomes 617. A path
// with fewer than three points left after thinning is dropped, so the result can hold fewer paths
// than the input.
ClipperLib::Paths toClipper(const std::vector<Hollow::Path>& paths)
{
    ClipperLib::Paths out;
    for (const Hollow::Path& p : paths) {
        QVector<ClipperLib::IntPoint> q;
        for (const QVector2D& v : p)
            q.push_back(ClipperLib::IntPoint(ClipperLib::cInt(std::trunc(double(v.x()) * Hollow::scale)),
                                             ClipperLib::cInt(std::trunc(double(v.y()) * Hollow::scale))));
        printerHelper::removeClosePointsInt64(q, 1);
        if (q.size() >= 3)
            out.emplace_back(q.begin(), q.end());
    }
    return out;
}

// Keeps first-seen order, so a list gathered from the same links comes out the same each time.
void appendUnique(std::vector<int>& list, int value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

} // namespace

// Each sweep owns a full set of geometry helpers, so the two sweep threads never share one.
Hollow::Sweep::Sweep()
    : offsetter(std::make_unique<PolygonOffsetter>(Hollow::scale, false)),
      matcher(std::make_unique<TwoLayerMatchPaths>()),
      prepro(std::make_unique<TwoLayerSegsPrepro>()),
      triangulate(std::make_unique<Triangulate>(Hollow::scale, false)),
      nesting(std::make_unique<ContourNesting>())
{
}

// Defined here, where the helper types are complete: the header only forward declares them, and
// unique_ptr needs the full type to delete.
Hollow::Sweep::~Sweep() = default;

Hollow::Hollow() = default;
Hollow::~Hollow() = default;

// run() does not empty the windows itself, and fillWindow_ counts layers left in one as already
// loaded. The group lists are emptied but keep their number, which setWallProfile set.
void Hollow::reset()
{
    levels_.clear();
    for (Sweep& s : sweeps_) {
        s.window.clear();
        s.middle = 0;
        s.nextLevel = 0;
        for (auto& list : s.groupLists)
            list.clear();
        s.taken.clear();
    }
}

void Hollow::setWallProfile(float precision, float thickness)
{
    // Out-of-range values must not give a level step of zero or NaN, which
    // would never reach the top of the model.
    if (!(precision >= 0.0f))
        precision = 0.0f;
    precision = std::min(precision, 1.0f);
    if (!std::isfinite(thickness) || thickness < 0.0f)
        thickness = 0.0f;
    precision_ = precision;
    thickness_ = thickness;
    // Levels per thickness: precision 0 gives 3, 0.5 gives 8 and 1 gives 13.
    n_ = int(precision * 10 + 3);
    h_ = thickness / float(n_);
    // Entry n + i is the half width of a ball of radius thickness at i levels from its centre.
    // With thickness 2 and n = 3 the entries are 0, 1.49, 1.89, 2, 1.89, 1.49, 0. Both ends stay
    // zero, since the ball only touches those levels in a point.
    profile_.assign(size_t(2 * n_ + 1), 0.0f);
    const float t2 = thickness * thickness;
    profile_[size_t(n_)] = thickness;
    for (int i = 1; i < n_; ++i) {
        const double dz = double(i) * double(thickness) / double(n_);
        const float w = float(std::sqrt(double(t2) - dz * dz));
        profile_[size_t(n_ + i)] = w;
        profile_[size_t(n_ - i)] = w;
    }
    for (Sweep& s : sweeps_)
        s.groupLists.assign(size_t(2 * n_ + 1), {});
}

void Hollow::run(const SlicerElement& element, Job* job, bool openBottom)
{
    result.clear();
    for (Sweep& sweep : sweeps_) {
        sweep.triangles.clear();
        sweep.pieces.clear();
    }
    meetingLevel_ = -1;
    job_ = job;
    openBottom_ = openBottom;
    Model* model = ModelSet::getInstance()->getModelById(element.modelId);
    // h_ is zero until a positive thickness has been set. Each early return leaves result empty.
    if (!model || model->_m_deleted || !element.mesh || h_ <= 0.0f)
        return;
    {
        QMutexLocker lock(&model->_m_mutex);
        element.mesh->preProcessSlicer(2, 0.01);
    }
    if (job_)
        job_->setProgress(0.02f);
    buildLevels_(model->_m_boxMin.z(), model->_m_boxMax.z());
    // Each sweep processes at least one middle before it checks whether any remain, and a middle
    // needs n levels on either side. With n = 3 that takes 8 levels: the climbing sweep does level
    // 3, the descending one level 4.
    if (int(levels_.size()) < 2 * n_ + 2)
        return;
    fillWindow_(element, 0);
    fillWindow_(element, 1);
    // One short of the centre: a window holds 2n levels between steps, and runSweep_ moves the
    // middle to n once it has added the next level.
    for (Sweep& s : sweeps_)
        s.middle = n_ - 1;
    planMeeting_();
    QFuture<void> up = QtConcurrent::run([this, element] { runSweep_(0, element); });
    QFuture<void> down = QtConcurrent::run([this, element] { runSweep_(1, element); });
    down.waitForFinished();
    up.waitForFinished();
    // Joined even after a cancel, because tasks already posted to the lanes still write into the
    // pieces.
    joinPieces_(0);
    joinPieces_(1);
    if (cancelled_())
        return;
    std::vector<QVector3D> seam;
    stitchMeeting_(seam);
    result.reserve(sweeps_[0].triangles.size() + seam.size() + sweeps_[1].triangles.size());
    result.insert(result.end(), sweeps_[0].triangles.begin(), sweeps_[0].triangles.end());
    result.insert(result.end(), seam.begin(), seam.end());
    result.insert(result.end(), sweeps_[1].triangles.begin(), sweeps_[1].triangles.end());
    HollowSeams::weld(result);
}

// The climbing sweep's middles run from its first one up to the meeting
// level, the descending sweep's from the top one down to the level above
// it: fixed by the level count, so neither sweep waits for or reads the
// other, and the wall between the two last middles is built once both are
// done.
void Hollow::planMeeting_()
{
    // With 20 levels, n = 3 and a closed bottom, the first middles are 3 and 16 and the meeting
    // level is 9: the climbing sweep does 3 to 9, the descending one 16 to 10, seven each. With an
    // open bottom the climbing sweep starts at level 0, so the meeting moves down to 8.
    const int count = int(levels_.size());
    const int firstUp = openBottom_ ? 0 : n_;
    const int firstDown = count - 1 - n_;
    meetingLevel_ = (firstUp + firstDown) / 2;
    sweeps_[0].remaining = meetingLevel_ - firstUp + 1;
    sweeps_[1].remaining = firstDown - meetingLevel_;
    sweeps_[0].firstStep = true;
    sweeps_[1].firstStep = false;
}

// Every inner contour of the two last middles goes into one stitch: a
// cavity that goes on through the meeting gets its wall, one that either
// sweep ended there gets its cap.
void Hollow::stitchMeeting_(std::vector<QVector3D>& out)
{
    // Needs both lanes finished, as it borrows the climbing sweep's helpers on the calling thread.
    // After a sweep's last step its middle index points at the last level it processed.
    const Sweep& up = sweeps_[0];
    const Sweep& down = sweeps_[1];
    const HollowLayer& below = *up.window[size_t(up.middle)];
    const HollowLayer& above = *down.window[size_t(down.middle)];
    stitch_(0, *up.prepro, *up.triangulate, below.innerContours, below.z, above.innerContours, above.z, out);
}

// The wall is stitched on the sweep's lane while the sweep goes on, into a
// piece of its own: where it lies in the sweep's triangles does not depend
// on when it is done.
void Hollow::stitchOnLane_(int s, std::vector<Path> previous, float previousZ, std::vector<Path> current,
                           float currentZ)
{
    Sweep& sweep = sweeps_[s];
    // A deque keeps the addresses of its elements when it grows at the end, so the pointer stays
    // valid while the sweep adds more pieces. The task owns its paths, because the window may drop
    // their level before the task runs.
    sweep.pieces.emplace_back();
    std::vector<QVector3D>* piece = &sweep.pieces.back();
    sweep.lane.post([&sweep, s, previous = std::move(previous), previousZ, current = std::move(current), currentZ,
                     piece] {
        stitch_(s, *sweep.prepro, *sweep.triangulate, previous, previousZ, current, currentZ, *piece);
    });
}

void Hollow::joinPieces_(int s)
{
    Sweep& sweep = sweeps_[s];
    // Must come before the pieces are read or cleared, as the lane's tasks fill them.
    sweep.lane.finish();
    size_t count = 0;
    for (const std::vector<QVector3D>& piece : sweep.pieces)
        count += piece.size();
    sweep.triangles.reserve(count);
    for (const std::vector<QVector3D>& piece : sweep.pieces)
        sweep.triangles.insert(sweep.triangles.end(), piece.begin(), piece.end());
    sweep.pieces.clear();
}

void Hollow::buildLevels_(float zmin, float zmax)
{
    levels_.clear();
    float z0;
    if (openBottom_) {
        z0 = zmin + 0.2f + 0.0001f;
    } else {
        // The height left over after whole steps is split evenly between bottom and top: a height
        // of 10.3 with a step of 0.5 leaves 0.3, so the first level lies 0.15 above the lowest
        // point and the last 0.15 below the highest.
        const float height = zmax - zmin;
        z0 = zmin + (height - float(int(height / h_)) * h_) * 0.5f;
    }
    // A bounded count keeps a step that adds nothing from looping forever.
    const size_t cap = size_t(std::max(0.0, double(zmax - zmin) / double(h_))) + 2;
    for (float z = z0; z <= zmax && levels_.size() <= cap; z += h_)
        levels_.push_back(z);
}

void Hollow::fillWindow_(const SlicerElement& element, int s)
{
    Sweep& sweep = sweeps_[s];
    const int count = int(levels_.size());
    // The first middle here is level 0, which has nothing below it. Repeating it n times fills the
    // lower half of the window and lets its contours reach the age of n that processMiddle_ asks
    // for.
    if (s == 0 && openBottom_) {
        for (int i = 0; i < n_; ++i)
            sweep.window.push_back(loadLevel_(element, s, levels_[0]));
    }
    int level = s == 0 ? 0 : count - 1;
    while (int(sweep.window.size()) < 2 * n_) {
        sweep.window.push_back(loadLevel_(element, s, levels_[size_t(level)]));
        level += s == 0 ? 1 : -1;
    }
    HollowLayer& first = *sweep.window.front();
    first.age.assign(first.contours.size(), 0);
    // In window order, because each link passes ages on from the level before.
    for (size_t i = 1; i < sweep.window.size(); ++i)
        link_(s, *sweep.window[i - 1], *sweep.window[i]);
    sweep.nextLevel = s == 0 ? (openBottom_ ? n_ : 2 * n_) : count - 1 - 2 * n_;
}

std::unique_ptr<HollowLayer> Hollow::loadLevel_(const SlicerElement& element, int s, float z)
{
    auto layer = std::make_unique<HollowLayer>();
    layer->z = z;
    sliceLevel_(element, s, *layer);
    analyse_(s, *layer);
    return layer;
}

void Hollow::sliceLevel_(const SlicerElement& element, int s, HollowLayer& layer)
{
    if (element.mesh->elements.isEmpty())
        return;
    QVector<SectionSeg> segs;
    {
        // Both sweeps walk the same mesh, so only one iterates over it at a time; the rest of the
        // slicing runs unlocked.
        QMutexLocker lock(&meshReadLock_);
        MeshIterator it(element.mesh);
        QVector3D v[3];
        while (it.nextTriangleOnPlane(double(layer.z), v))
            PlaneSection::sliceTriangle(v, layer.z, segs);
    }
    std::vector<Path> paths;
    PlaneSection::segsToStdPaths(segs, paths, QVector2D(), true);
    std::vector<PolygonOffsetter::IntPath> intPaths;
    for (const Path& p : paths) {
        PolygonOffsetter::IntPath q;
        for (const QVector2D& v : p)
            q.push_back(Vec2i(int32_t(double(v.x()) * scale), int32_t(double(v.y()) * scale)));
        intPaths.push_back(std::move(q));
    }
    PolygonOffsetter& offsetter = *sweeps_[s].offsetter;
    offsetter.combineIntPaths(intPaths, 3, false, 0.05);
    offsetter.getResult(layer.contours);
}

void Hollow::analyse_(int s, HollowLayer& layer)
{
    const size_t count = layer.contours.size();
    layer.outer.resize(count);
    // The sign of the area tells outlines from holes, and the nesting is built from these flags,
    // so they come first.
    for (size_t i = 0; i < count; ++i)
        layer.outer[i] = printerHelper::polygonArea(layer.contours[i]) >= 0;
    ContourNesting& nesting = *sweeps_[s].nesting;
    nesting.build(layer.contours, true, true, layer.outer);
    layer.children = nesting.children;
    layer.children.resize(count);
    layer.groupParent.resize(count);
    // Every contour starts as a group of its own; collectGroup_ joins groups while the level is
    // still ahead of the middle.
    for (size_t i = 0; i < count; ++i)
        layer.groupParent[i] = int(i);
    layer.downLinks.assign(count, {});
    layer.upLinks.assign(count, {});
    layer.age.assign(count, 0);
    layer.done.assign(count, false);
    layer.innerIndex.assign(count, {});
}

void Hollow::link_(int s, HollowLayer& prev, HollowLayer& next)
{
    // Up and down follow the sweep, not z: for the descending sweep, next is the lower level. The
    // resizes give every contour an entry, so the link lists can be indexed without a check.
    TwoLayerMatchPaths& matcher = *sweeps_[s].matcher;
    matcher.match(true, prev.contours, next.contours, false, Box2f());
    prev.upLinks.swap(matcher.matches[0]);
    next.downLinks.swap(matcher.matches[1]);
    prev.upLinks.resize(prev.contours.size());
    next.downLinks.resize(next.contours.size());
    prev.linkedUp = true;
    // Age counts the linked levels behind a contour along its longest chain: links to contours of
    // age 2 and 5 give 6, no link gives 0.
    for (size_t j = 0; j < next.contours.size(); ++j) {
        int age = 0;
        for (int i : next.downLinks[j])
            age = std::max(age, prev.age[size_t(i)] + 1);
        next.age[j] = age;
    }
}

bool Hollow::cancelled_() const
{
    return job_ && job_->cancelRequested;
}

bool Hollow::reportAndPoll_()
{
    // Held across both reads and the report, so that the two sweeps report one after the other.
    // The sweep mutexes are taken inside it, one at a time.
    QMutexLocker lock(&progressLock_);
    const double d = double(levels_.size()) - 2 * n_;
    int e0, e1;
    {
        QMutexLocker l0(&sweeps_[0].mutex);
        e0 = sweeps_[0].nextLevel;
    }
    {
        QMutexLocker l1(&sweeps_[1].mutex);
        e1 = sweeps_[1].nextLevel;
    }
    // Each step of either sweep moves the sum by one. With 20 levels, n = 3 and a closed bottom, d
    // is 14 and the cursors start at 6 and 13, which gives 1 of 14, or about 8 percent.
    const double percent = std::min(92.0, 2 + 90.0 * (e0 - e1 - 2 * n_ + d) / d);
    if (job_)
        job_->setProgress(float(percent / 100));
    return !cancelled_();
}

void Hollow::runSweep_(int s, SlicerElement element)
{
    Sweep& sweep = sweeps_[s];
    for (;;) {
        if (!reportAndPoll_())
            return;
        int level;
        {
            // Only this sweep changes its cursor, but the other one reads it in reportAndPoll_.
            QMutexLocker lock(&sweep.mutex);
            level = sweep.nextLevel;
        }
        // The window grows to 2n + 1 levels for the time of one middle, with n on each side of it.
        sweep.window.push_back(loadLevel_(element, s, levels_[size_t(level)]));
        link_(s, *sweep.window[sweep.window.size() - 2], *sweep.window.back());
        ++sweep.middle;
        processMiddle_(s);
        // Dropping the oldest level shifts the others down by one, so the lowered index still
        // points at the level just processed. The next step needs it as the previous level, and
        // stitchMeeting_ needs it after the last step.
        sweep.window.pop_front();
        --sweep.middle;
        if (!continueSweep_(s))
            return;
    }
}

bool Hollow::continueSweep_(int s)
{
    Sweep& sweep = sweeps_[s];
    // Returns before the cursor moves, so the cursor never passes the last level the sweep loaded.
    if (--sweep.remaining <= 0)
        return false;
    QMutexLocker lock(&sweep.mutex);
    sweep.nextLevel += s == 0 ? 1 : -1;
    sweep.firstStep = false;
    return true;
}

void Hollow::processMiddle_(int s)
{
    Sweep& sweep = sweeps_[s];
    HollowLayer& m = *sweep.window[size_t(sweep.middle)];
    HollowLayer& p = *sweep.window[size_t(sweep.middle - 1)];
    // One flag per inner contour of the previous level; those still unset at the end are capped.
    // Before a sweep's first middle that level has no inner contours, so its walls begin with a
    // cap.
    sweep.taken.assign(p.innerContours.size(), false);
    // Groups may already have been joined while earlier middles were processed, so the members are
    // gathered under their group's root.
    m.groupMembers.assign(m.contours.size(), {});
    for (size_t i = 0; i < m.contours.size(); ++i)
        m.groupMembers[size_t(m.findGroup(int(i)))].push_back(int(i));
    std::vector<bool> continuing(m.contours.size());
    for (size_t i = 0; i < m.contours.size(); ++i)
        continuing[i] = continues_(s, int(i));
    const bool openStart = s == 0 && openBottom_ && sweep.firstStep;
    for (size_t i = 0; i < m.contours.size(); ++i) {
        // A cavity needs a full thickness of model on both sides: n linked levels behind the
        // contour and an unbroken chain to the newest level ahead. Holes are reached through their
        // outlines, and done skips contours already handled with their group.
        if (m.done[i] || !m.outer[i] || m.age[i] < n_ || !continuing[i])
            continue;
        collectGroup_(s, int(i));
        std::vector<Path> inner;
        erodeGroup_(s, inner);
        // The group's inner contours take the indices from here to the end. Each member, holes
        // included, records all of them, so the next middle can find them through its down links.
        const int firstInner = int(m.innerContours.size());
        m.innerContours.insert(m.innerContours.end(), inner.begin(), inner.end());
        std::vector<Path> previous;
        previousInner_(s, previous);
        // With the bottom cut off, the cavity reaches down to the cut; it is
        // closed there by a flat cap, the rebuilt floor lying just below.
        if (openStart)
            previous.clear();
        stitchOnLane_(s, std::move(previous), p.z, inner, m.z);
        for (int c : sweep.groupLists[size_t(n_)]) {
            m.done[size_t(c)] = true;
            for (int k = firstInner; k < int(m.innerContours.size()); ++k)
                m.innerIndex[size_t(c)].push_back(k);
        }
    }
    if (!openStart)
        capUntaken_(s, p);
}

bool Hollow::continues_(int s, int contour) const
{
    const Sweep& sweep = sweeps_[s];
    std::vector<int> set{contour};
    for (size_t k = size_t(sweep.middle); k < sweep.window.size(); ++k) {
        const HollowLayer& layer = *sweep.window[k];
        // Only the newest level has no links onward yet, so reaching it means the chain spans the
        // rest of the window.
        if (!layer.linkedUp)
            return true;
        std::vector<int> next;
        for (int c : set)
            for (int u : layer.upLinks[size_t(c)])
                appendUnique(next, u);
        if (next.empty())
            return false;
        set.swap(next);
    }
    return true;
}

void Hollow::collectGroup_(int s, int contour)
{
    Sweep& sweep = sweeps_[s];
    // The lists hold for one group at a time: groupPaths_, erodeGroup_ and previousInner_ read
    // what the latest call left here.
    auto& lists = sweep.groupLists;
    for (auto& l : lists)
        l.clear();
    HollowLayer& m = *sweep.window[size_t(sweep.middle)];
    lists[size_t(n_)] = m.groupMembers[size_t(m.findGroup(contour))];
    for (int k = n_ - 1; k >= 0; --k) {
        const HollowLayer& above = *sweep.window[size_t(k + 1)];
        for (int c : lists[size_t(k + 1)])
            for (int d : above.downLinks[size_t(c)])
                appendUnique(lists[size_t(k)], d);
    }
    for (int k = n_ + 1; k <= 2 * n_; ++k) {
        const HollowLayer& below = *sweep.window[size_t(k - 1)];
        for (int c : lists[size_t(k - 1)])
            for (int u : below.upLinks[size_t(c)])
                appendUnique(lists[size_t(k)], u);
    }
    // Contours ahead that this group reaches become one group, so they are eroded together when
    // their level becomes the middle. This comes before the holes are added, which keeps those out
    // of the join.
    for (int k = n_ + 1; k <= 2 * n_; ++k) {
        HollowLayer& layer = *sweep.window[size_t(k)];
        const auto& list = lists[size_t(k)];
        for (size_t j = 1; j < list.size(); ++j)
            layer.joinGroups(list[0], list[j]);
    }
    for (int k = 0; k <= 2 * n_; ++k) {
        const HollowLayer& layer = *sweep.window[size_t(k)];
        auto& list = lists[size_t(k)];
        // The count is fixed before holes are appended, so the children of an added hole are not
        // visited in turn.
        const size_t listed = list.size();
        for (size_t j = 0; j < listed; ++j)
            for (int child : layer.children[size_t(list[j])])
                if (!layer.outer[size_t(child)])
                    appendUnique(list, child);
    }
}

ClipperLib::Paths Hollow::groupPaths_(int s, int k) const
{
    const Sweep& sweep = sweeps_[s];
    std::vector<Path> paths;
    const HollowLayer& layer = *sweep.window[size_t(k)];
    for (int c : sweep.groupLists[size_t(k)])
        paths.push_back(layer.contours[size_t(c)]);
    return toClipper(paths);
}

namespace {

ClipperLib::Paths eroded(const ClipperLib::Paths& paths, float width)
{
    ClipperLib::ClipperOffset offsetter(2.0, 0.25);
    offsetter.AddPaths(paths, ClipperLib::jtSquare, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    // A negative offset shrinks outlines and widens holes; a width of 2 is 1000 grid units.
    offsetter.Execute(out, -double(width) * Hollow::scale);
    return out;
}

} // namespace

// The erosions of the group's levels that no earlier middle made, made side
// by side; each is kept by its level, so the order they finish in does not
// matter. The middle's own comes first: where the group is too thin to hold
// a cavity it is empty, and the others are not needed.
void Hollow::makeErosions_(int s)
{
    Sweep& sweep = sweeps_[s];
    HollowLayer& middle = *sweep.window[size_t(n_)];
    const std::vector<int>& middleGroup = sweep.groupLists[size_t(n_)];
    const float thickness = profile_[size_t(n_)];
    // An erosion is looked up by width and group list, and made only if the level does not hold it
    // yet.
    const ClipperLib::Paths* own = middle.erosionOf(middleGroup, thickness);
    if (!own) {
        middle.erosions.push_back({thickness, middleGroup, eroded(groupPaths_(s, n_), thickness)});
        own = &middle.erosions.back().paths;
    }
    if (own->empty())
        return;
    struct Missing
    {
        int k;
        float width;
        ClipperLib::Paths paths;
    };
    // The profile has the same width at n + i and n - i, so an erosion made while a level is ahead
    // of the middle serves again once it is as far behind, provided its group list is the same.
    // The two end levels have width zero and need none.
    std::vector<Missing> missing;
    for (int k = 1; k < 2 * n_; ++k) {
        const float width = profile_[size_t(k)];
        if (!sweep.window[size_t(k)]->erosionOf(sweep.groupLists[size_t(k)], width))
            missing.push_back({k, width, groupPaths_(s, k)});
    }
    // Tasks of their own rather than a blocking map: a wait for a task that
    // has not started runs it on the waiting thread, so a sweep that holds
    // the pool's only thread still gets its erosions made.
    std::vector<QFuture<void>> eroding;
    // The tasks hold references into missing, which is complete by now and must not grow while
    // they run. Each writes only its own paths; the levels are updated on this thread after all
    // have finished.
    for (Missing& m : missing)
        eroding.push_back(QtConcurrent::run([&m] { m.paths = eroded(m.paths, m.width); }));
    for (QFuture<void>& erosion : eroding)
        erosion.waitForFinished();
    for (Missing& m : missing)
        sweep.window[size_t(m.k)]->erosions.push_back({m.width, sweep.groupLists[size_t(m.k)], std::move(m.paths)});
}

void Hollow::erodeGroup_(int s, std::vector<Path>& out)
{
    makeErosions_(s);
    const Sweep& sweep = sweeps_[s];
    auto offset = [&](int k) -> const ClipperLib::Paths& {
        return *sweep.window[size_t(k)]->erosionOf(sweep.groupLists[size_t(k)], profile_[size_t(k)]);
    };
    // A copy, since the intersections below replace it while the level keeps its erosion.
    ClipperLib::Paths subject = offset(n_);
    // The test for empty also guards the lookups: when the middle's erosion is empty,
    // makeErosions_ stops early and the others may not exist.
    for (int k = 0; k <= 2 * n_ && !subject.empty(); ++k) {
        if (k == n_)
            continue;
        ClipperLib::Clipper clipper;
        clipper.AddPaths(subject, ClipperLib::ptSubject, true);
        // At a full thickness from the middle nothing is taken off, so the contours themselves do
        // the clipping.
        if (k == 0 || k == 2 * n_)
            clipper.AddPaths(groupPaths_(s, k), ClipperLib::ptClip, true);
        else
            clipper.AddPaths(offset(k), ClipperLib::ptClip, true);
        ClipperLib::Paths next;
        // Even-odd filling keeps holes open whichever way their paths run.
        clipper.Execute(ClipperLib::ctIntersection, next, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        subject.swap(next);
    }
    out.clear();
    for (const ClipperLib::Path& p : subject) {
        Path f;
        for (const ClipperLib::IntPoint& q : p)
            f.push_back(QVector2D(float(double(q.X) / scale), float(double(q.Y) / scale)));
        // Thinning can leave a sliver with fewer than three points, which is no contour and is
        // dropped.
        printerHelper::removeClosePoints2f(f, 0.1f);
        if (f.size() >= 3)
            out.push_back(std::move(f));
    }
}

void Hollow::previousInner_(int s, std::vector<Path>& out)
{
    Sweep& sweep = sweeps_[s];
    const HollowLayer& p = *sweep.window[size_t(sweep.middle - 1)];
    std::vector<int> indices;
    // All members of a group carry the same indices, so two contours that both list 0 and 1 must
    // yield each only once. This reads the list at n - 1, the level just behind the middle.
    for (int c : sweep.groupLists[size_t(n_ - 1)])
        for (int k : p.innerIndex[size_t(c)])
            appendUnique(indices, k);
    out.clear();
    for (int k : indices) {
        sweep.taken[size_t(k)] = true;
        out.push_back(p.innerContours[size_t(k)]);
    }
}

void Hollow::capUntaken_(int s, const HollowLayer& previous)
{
    Sweep& sweep = sweeps_[s];
    std::vector<Path> ends;
    // No group of the current middle continues these contours, so their cavity ends at the
    // previous level.
    for (size_t k = 0; k < previous.innerContours.size(); ++k)
        if (!sweep.taken[k])
            ends.push_back(previous.innerContours[k]);
    if (ends.empty())
        return;
    sweep.pieces.emplace_back();
    std::vector<QVector3D>* cap = &sweep.pieces.back();
    const float z = previous.z;
    // The contours and z are handed over by value, because the previous level may leave the window
    // before the lane gets to the task.
    sweep.lane.post([&sweep, s, ends = std::move(ends), z, cap] {
        sweep.triangulate->triangulatePaths(ends, true);
        std::vector<QVector2D> corners;
        sweep.triangulate->getTriPnts(TriangulateTri::Solid, corners);
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            const QVector3D a(corners[i], z), b(corners[i + 1], z), c(corners[i + 2], z);
            // The climbing sweep has the cavity below its closing cap, the descending one above
            // it. The corner order is reversed for one of them so that both caps face into the
            // cavity.
            if (s == 0)
                cap->insert(cap->end(), {c, b, a});
            else
                cap->insert(cap->end(), {a, b, c});
        }
    });
}

/*
 * Merges vertices of an indexed triangle surface one pair at a time. The constructor lists the
 * faces round each vertex, canMerge tries a merge on those lists without changing anything, and
 * merge carries it out and updates them, so later tests see the new surface. Merge does no
 * checking of its own: call canMerge with the same pair first. Face numbers stay fixed throughout,
 * as a dropped face is only flagged and is left out when faces() copies the result. The positions
 * are held by reference and must outlive the object.
 */
#include "geometry/CollapseSurface.h"

#include <algorithm>

namespace {

bool holds(const CollapseSurface::Face& f, int v)
{
    return f[0] == v || f[1] == v || f[2] == v;
}

QVector3D normalOf(const QVector3D& a, const QVector3D& b, const QVector3D& c)
{
    return QVector3D::crossProduct(b - a, c - a);
}

} // namespace

// Face corners must be valid indices into positions. The dropped flags are sized from faces_,
// which is declared earlier and so already holds the moved-in list.
CollapseSurface::CollapseSurface(std::vector<Face> faces, const std::vector<QVector3D>& positions)
    : faces_(std::move(faces)), dropped_(faces_.size(), 0), facesAt_(positions.size()), positions_(positions)
{
    for (size_t f = 0; f < faces_.size(); ++f)
        for (int v : faces_[f])
            facesAt_[size_t(v)].push_back(int(f));
}

// The corner v must belong to f. For the face (7, 4, 9) and v = 4, k is 1 and the link is (9, 7).
std::pair<int, int> CollapseSurface::linkOf_(const Face& f, int v) const
{
    const int k = f[0] == v ? 0 : f[1] == v ? 1 : 2;
    return {f[size_t((k + 1) % 3)], f[size_t((k + 2) % 3)]};
}

// Compares the face normal before and after gone takes keep's position. A dot product of zero is
// refused too, which covers a face squeezed to no area.
bool CollapseSurface::turnsOver_(const Face& f, int gone, int keep) const
{
    QVector3D before[3], after[3];
    for (int k = 0; k < 3; ++k) {
        before[k] = positions_[size_t(f[size_t(k)])];
        after[k] = f[size_t(k)] == gone ? positions_[size_t(keep)] : before[k];
    }
    const QVector3D was = normalOf(before[0], before[1], before[2]);
    // A face of no area has no side to turn over.
    if (was.isNull())
        return false;
    return double(QVector3D::dotProduct(was, normalOf(after[0], after[1], after[2]))) <= 0.0;
}

// The far edges of a corner's faces make one fan when each vertex starts and
// ends at most one of them and they chain into a single ring of three or
// more, or a single open chain.
bool CollapseSurface::oneFan_(std::vector<std::pair<int, int>>& links)
{
    // No links means that the merge leaves keep without faces, as when a lone triangle collapses.
    if (links.empty())
        return true;
    // Sorting puts links with the same start side by side and lets nextOf search by start vertex.
    std::sort(links.begin(), links.end());
    std::vector<int> ends;
    ends.reserve(links.size());
    for (size_t i = 0; i < links.size(); ++i) {
        if (i > 0 && links[i].first == links[i - 1].first)
            return false;
        ends.push_back(links[i].second);
    }
    std::sort(ends.begin(), ends.end());
    if (std::adjacent_find(ends.begin(), ends.end()) != ends.end())
        return false;
    // Vertices are not negative, so (v, -1) sorts just before a link starting at v, and -1 can
    // stand for no link.
    const auto nextOf = [&links](int v) {
        const auto it = std::lower_bound(links.begin(), links.end(), std::make_pair(v, -1));
        return it != links.end() && it->first == v ? it->second : -1;
    };
    // An open chain starts where no edge ends; a ring anywhere.
    int start = links.front().first;
    bool ring = true;
    for (const auto& l : links)
        if (!std::binary_search(ends.begin(), ends.end(), l.first)) {
            start = l.first;
            ring = false;
            break;
        }
    // The walk must use up every link, or there is a second fan. Links (1,2), (2,3), (3,1) take 3
    // steps and pass; (1,2), (5,6), (6,5) stop after 1 of 3 and fail. A ring of two, (1,2), (2,1),
    // is refused, as it would be two faces back to back on the same three vertices.
    size_t steps = 0;
    for (int at = nextOf(start); at >= 0 && steps < links.size(); at = at == start ? -1 : nextOf(at))
        ++steps;
    return steps == links.size() && (!ring || steps >= 3);
}

// Builds the ring that keep would have after the merge. Faces holding both vertices are skipped
// because merge drops them. If both vertices have six faces and share two, 4 + 4 = 8 links must
// form the fan.
bool CollapseSurface::canMerge(int keep, int gone) const
{
    std::vector<std::pair<int, int>> links;
    for (int f : facesAt_[size_t(keep)])
        if (!holds(faces_[size_t(f)], gone))
            links.push_back(linkOf_(faces_[size_t(f)], keep));
    for (int f : facesAt_[size_t(gone)]) {
        const Face& face = faces_[size_t(f)];
        if (holds(face, keep))
            continue;
        if (turnsOver_(face, gone, keep))
            return false;
        links.push_back(linkOf_(face, gone));
    }
    return oneFan_(links);
}

// The two vertices must differ. Only faces without keep are added to its list, so no face is
// listed there twice.
void CollapseSurface::merge(int keep, int gone)
{
    std::vector<int>& kept = facesAt_[size_t(keep)];
    for (int f : facesAt_[size_t(gone)]) {
        Face& face = faces_[size_t(f)];
        if (!holds(face, keep)) {
            std::replace(face.begin(), face.end(), gone, keep);
            kept.push_back(f);
            continue;
        }
        dropped_[size_t(f)] = 1;
        // The dropped face leaves the lists of its other two corners. The list of gone is being
        // walked here, so it is left alone and emptied after the loop.
        for (int v : face)
            if (v != gone) {
                std::vector<int>& at = facesAt_[size_t(v)];
                at.erase(std::remove(at.begin(), at.end(), f), at.end());
            }
    }
    facesAt_[size_t(gone)].clear();
}

std::vector<CollapseSurface::Face> CollapseSurface::faces() const
{
    std::vector<Face> out;
    out.reserve(faces_.size());
    for (size_t f = 0; f < faces_.size(); ++f)
        if (!dropped_[f])
            out.push_back(faces_[f]);
    return out;
}

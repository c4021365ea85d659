/*
 * Extends a selection step on support points to the linked points under the drawn mask. exec
 * compares the two point sets to get the seeds and the direction of the step, then walks the
 * grid's links from them. finish applies the reached numbers to the current point set.
 */
#include "meshedit/SelMissPntsJob.h"

#include <unordered_map>

#include "autosupport/AddSupportCtx.h"
#include "autosupport/DetermineSupPnt.h"
#include "autosupport/DetermineSupPntData.h"
#include "autosupport/zqAddSupport.h"
#include "core/Model.h"
#include "core/SupportSetPort.h"
#include "meshedit/SelMissPntsOp.h"
#include "scene/AreaSelectData.h"
#include "support/SupportGroup.h"
#include "tools/OperationHelpers.h"

SelMissPntsJob::SelMissPntsJob(SelMissPntsOp* operation, const OperationRecord& rec, DetermineSupPnt* determination,
                               SelectionStep screen, std::unordered_set<int> current, std::unordered_set<int> earlier)
    : MeshEditJob(operation, rec, QStringLiteral("selMissPntsJob")),
      determination_(determination),
      screen_(std::move(screen)),
      current_(std::move(current)),
      earlier_(std::move(earlier))
{
}

DetermineSupPnt* SelMissPntsJob::determinationOf(int modelId)
{
    // The result is null when the group is missing, its engine is of another type, or the engine's
    // context holds no determination.
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(modelId);
    auto* engine = group ? dynamic_cast<zqAddSupport*>(group->engine) : nullptr;
    return engine ? engine->context().determination.get() : nullptr;
}

std::vector<int> SelMissPntsJob::reachPoints(const DetermineSupPntData& d, const std::vector<int>& seeds,
                                             const std::function<bool(const QVector3D&)>& inside)
{
    std::vector<int> queue;
    if (!d.grid)
        return queue;
    const SupPntGrid& grid = *d.grid;
    // Turns pointKeys around, from grid key to point number, so that a link can be resolved to a
    // point without a search.
    std::unordered_map<int64_t, int> numberOfKey;
    numberOfKey.reserve(d.pointKeys.size());
    for (size_t i = 0; i < d.pointKeys.size(); ++i)
        numberOfKey.emplace(d.pointKeys[i], int(i));
    // The visit marks stay with the job: the grid is shared with the view.
    std::unordered_set<int> visited;
    for (int seed : seeds)
        if (seed >= 0 && size_t(seed) < d.pointKeys.size() && visited.insert(seed).second)
            queue.push_back(seed);
    // The seeds stay at the front and are cut off at the end: a queue of 4, 9, 12 with two seeds
    // returns 12.
    const size_t seedCount = queue.size();
    for (size_t q = 0; q < queue.size(); ++q) {
        const int64_t key = d.pointKeys[size_t(queue[q])];
        // A key holds the cell in its upper 32 bits and the index within that cell's crossings in
        // its lower.
        const int cell = int(key >> 32);
        const SupPntCrossing& record = grid.cells[size_t(cell)].crossings[size_t(key & 0xffffffff)];
        for (int j = 0; j < 8; ++j) {
            const int link = record.links[j];
            const int neighbourCell = cell + d.neighbourOffsets[j];
            if (link < 0 || !grid.containsCell(neighbourCell))
                continue;
            const auto found = numberOfKey.find((int64_t(neighbourCell) << 32) | int64_t(link));
            // Marked as visited before the mask test, so a rejected point is tested once and the
            // walk does not pass through it.
            if (found == numberOfKey.end() || !visited.insert(found->second).second)
                continue;
            const int n = found->second;
            const QVector3D p(d.pointVertices[3 * n], d.pointVertices[3 * n + 1], d.pointVertices[3 * n + 2]);
            if (inside(p))
                queue.push_back(n);
        }
    }
    queue.erase(queue.begin(), queue.begin() + long(seedCount));
    return queue;
}

void SelMissPntsJob::exec()
{
    // Leaves reached_ empty, so finish changes nothing either.
    if (current_.size() == earlier_.size())
        return;
    // The larger set tells the direction: current 1, 2, 5 against earlier 1, 2 means 5 was added
    // and is the only seed.
    added_ = current_.size() > earlier_.size();
    const std::unordered_set<int>& larger = added_ ? current_ : earlier_;
    const std::unordered_set<int>& smaller = added_ ? earlier_ : current_;
    std::vector<int> seeds;
    for (int n : larger)
        if (!smaller.count(n))
            seeds.push_back(n);
    DetermineSupPntData& d = determination_->data();
    // Held until the walk has returned, since it reads the grid, keys and vertices throughout.
    DetermineSupPntData::ReadScope lock(d);
    reached_ = reachPoints(d, seeds, [this](const QVector3D& p) { return SelMissTrisJob::insideMask(screen_, p); });
}

void SelMissPntsJob::finish(SceneEdit&)
{
    // Point numbers mean something only within the determination they came from, so the result is
    // dropped if the model now has another one. The live check comes first because the next one
    // reads the model's id.
    if (reached_.empty() || !isLiveModel(screen_.model)
        || determinationOf(screen_.model->_m_id) != determination_)
        return;
    AreaSelectData* selection = AreaSelectData::getInstance();
    std::unordered_set<int>& points = selection->pointSets[selection->pointBuffer & 1];
    for (int n : reached_) {
        if (added_)
            points.insert(n);
        else
            points.erase(n);
    }
    // The view draws the selected points from their cloud.
    selection->updateSelectedPnts();
}

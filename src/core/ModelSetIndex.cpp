/*
 * Answers id and name-number questions from use counts instead of from the models. listed stores a
 * snapshot of the model in its Entry and unlisted counts down from that snapshot, so the counts
 * stay balanced even if the model's id or name changed in between.
 */
#include "core/ModelSetIndex.h"

#include "core/Model.h"

#include <climits>

void ModelSetIndex::listed(const Model* model)
{
    if (entries_.count(model))
        return;
    Entry entry;
    entry.id = model->_m_id;
    entry.numbered = splitNumberedName(model->_m_displayName, entry.prefix, entry.number);
    ++idUses_[entry.id];
    if (entry.numbered)
        ++numbers_[entry.prefix][entry.number];
    entries_.emplace(model, entry);
}

void ModelSetIndex::unlisted(const Model* model)
{
    auto found = entries_.find(model);
    if (found == entries_.end())
        return;
    const Entry& entry = found->second;
    auto uses = idUses_.find(entry.id);
    if (uses != idUses_.end() && --uses->second == 0) {
        idUses_.erase(uses);
        // With ids 0 to 4 in use and freeFrom_ at 5, unlisting the last user of id 2 sets it back
        // to 2.
        if (entry.id >= 0 && entry.id < freeFrom_)
            freeFrom_ = entry.id;
    }
    if (entry.numbered) {
        auto byPrefix = numbers_.find(entry.prefix);
        if (byPrefix != numbers_.end()) {
            auto count = byPrefix->find(entry.number);
            // Numbers no longer used must go, since nextNumber takes the last key as the largest
            // in use.
            if (count != byPrefix->end() && --count->second == 0)
                byPrefix->erase(count);
            if (byPrefix->empty())
                numbers_.erase(byPrefix);
        }
    }
    entries_.erase(found);
}

int ModelSetIndex::freeId() const
{
    int id = freeFrom_;
    while (idUses_.count(id)) {
        if (id == INT_MAX - 1)
            return -1;
        ++id;
    }
    freeFrom_ = id;
    return id;
}

int ModelSetIndex::nextNumber(const QString& prefix) const
{
    auto byPrefix = numbers_.constFind(prefix);
    if (byPrefix == numbers_.constEnd() || byPrefix->empty())
        return 0;
    const int largest = byPrefix->rbegin()->first;
    // Numbers 3 and 7 give 8, a largest of -5 gives 0, and INT_MAX is kept because adding one
    // would overflow.
    return largest == INT_MAX ? INT_MAX : std::max(largest, -1) + 1;
}

bool ModelSetIndex::splitNumberedName(const QString& name, QString& prefix, int& number)
{
    const int mark = name.lastIndexOf(QLatin1String(" #"));
    if (mark < 0)
        return false;
    prefix = name.left(mark + 2);
    number = name.mid(mark + 2).toInt(nullptr, 10);
    return true;
}

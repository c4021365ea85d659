#pragma once

#include <QHash>
#include <QString>

#include <map>
#include <unordered_map>

class Model;

// The ids and numbered names of the listed models, kept as models are listed
// and unlisted, so that a free id and the next name number are found without
// walking every model: loading thousands of models walked them all for each.
// Each model is remembered with the id and name it was listed with.
class ModelSetIndex
{
public:
    void listed(const Model* model);
    void unlisted(const Model* model);

    // The smallest id >= 0 no listed model has; -1 when none is left.
    int freeId() const;
    // One above the largest number of the names "<prefix><number>" listed
    // (0 when there is none); prefix ends with " #".
    int nextNumber(const QString& prefix) const;

    // A name's "<prefix>" and number: split at its last " #", the number 0
    // when the rest is not one. False for a name without " #".
    static bool splitNumberedName(const QString& name, QString& prefix, int& number);

private:
    struct Entry
    {
        int id = 0;
        QString prefix;
        int number = 0;
        bool numbered = false;
    };
    std::unordered_map<const Model*, Entry> entries_;
    std::unordered_map<int, int> idUses_;
    // Every id below it is in use.
    mutable int freeFrom_ = 0;
    // Per prefix: how many listed names carry each number.
    QHash<QString, std::map<int, int>> numbers_;
};

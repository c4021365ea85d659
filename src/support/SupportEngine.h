#pragma once

#include <memory>

class SupportGroup;

// The automatic support engine of one support group, as the layers below the
// generator know it: it carries the group's raft footprint in and out of
// project files. The generator (zqAddSupport) implements it, and start-up
// installs the factory that makes one for every new group; until then groups
// have no engine.
class SupportEngine
{
public:
    static constexpr int raftRecordFloats = 5;
    static constexpr int raftRecordBytes = raftRecordFloats * 4;

    using Factory = SupportEngine* (*)();
    // A new engine from the installed factory; null when none is installed.
    static SupportEngine* create();
    static void installFactory(Factory factory);

    virtual ~SupportEngine() = default;

    // The model's raft footprint box (minimum x, maximum x, minimum y,
    // maximum y) and raft thickness; size becomes 20 (bytes).
    virtual std::unique_ptr<float[]> raftFootprintRecord(int modelId, int& size) = 0;
    // Takes such a record back only when all five values lie within
    // [-1e6, 1e6]; returns the model's group.
    virtual SupportGroup* restoreRaftFootprint(int modelId, const float* block) = 0;
};

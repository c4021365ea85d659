#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

class MeshSnapshot;
class Model;
class SupportPart;

// What one run of a mesh edit did to the scene, kept so that the run can be
// taken back and put again exactly. Models the run took out of the scene or
// put into it are kept alive here (parked outside the scene), never freed,
// so that undo and redo can bring them back.
struct SceneEdit
{
    struct MeshChange
    {
        Model* model = nullptr;
        quint64 serial = 0;
        std::shared_ptr<MeshSnapshot> before;
        std::shared_ptr<MeshSnapshot> after;
    };
    // Support parts the run took out of a model's group, each with its
    // place in the group's list; kept alive for undo.
    struct SupportRemoval
    {
        int modelId = -1;
        std::vector<std::pair<int, SupportPart*>> parts;
    };
    std::vector<MeshChange> changes;
    std::vector<Model*> added;
    std::vector<Model*> removed;
    std::vector<SupportRemoval> supportRemovals;

    bool empty() const
    {
        return changes.empty() && added.empty() && removed.empty() && supportRemovals.empty();
    }

    // The model's state before the change is in before; after is taken now.
    void addChange(Model* model, std::shared_ptr<MeshSnapshot> before);

    // GUI thread: the changed models' states as they are now become what
    // reapply puts back.
    void retakeResults();
    // GUI thread. Each refreshes the model list and the view.
    void revert() const;
    void reapply() const;

    // GUI thread: parked models that no edit will bring back are deleted,
    // once no job runs or waits (a job may still hold one it found in the
    // scene before it was parked). Those that must wait go with a later call.
    static void freeParked(const std::vector<Model*>& models);

private:
    // Every changed model back to its state after the step, or before it.
    void restoreAll_(bool results) const;
};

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
    // A model the run put into the scene or took out of it. While the scene
    // holds it, the user may delete it and a frame free it: then the run
    // lets it be (gone) and never parks, brings back or frees it, since its
    // address may be a new model's by then.
    struct SceneModel
    {
        Model* model = nullptr;
        quint64 serial = 0;
        bool gone = false;
    };
    std::vector<MeshChange> changes;
    std::vector<SceneModel> added;
    std::vector<SceneModel> removed;
    std::vector<SupportRemoval> supportRemovals;

    bool empty() const
    {
        return changes.empty() && added.empty() && removed.empty() && supportRemovals.empty();
    }

    // The model's state before the change is in before; after is taken now.
    void addChange(Model* model, std::shared_ptr<MeshSnapshot> before);
    // The run put the model into the scene, or took it out (parked it).
    void noteAdded(Model* model);
    void noteRemoved(Model* model);
    // The models the run keeps parked on its side: the removed ones after
    // the run, the added ones after its undo; those the scene let go of
    // while it held them are not among them.
    std::vector<Model*> parkedOn(bool undone) const;

    // GUI thread: the changed models' states as they are now become what
    // reapply puts back.
    void retakeResults();
    // GUI thread. Each refreshes the model list and the view.
    void revert();
    void reapply();

    // GUI thread: parked models that no edit will bring back are deleted,
    // once no job runs or waits (a job may still hold one it found in the
    // scene before it was parked). Those that must wait go with a later call.
    static void freeParked(const std::vector<Model*>& models);

private:
    // Every changed model back to its state after the step, or before it.
    void restoreAll_(bool results) const;
    // The scene's models of `leaving` parked, the run's of `coming` put back.
    static void swapSides_(std::vector<SceneModel>& leaving, const std::vector<SceneModel>& coming);
};

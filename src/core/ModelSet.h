#pragma once

#include "core/ModelSetIndex.h"

#include <QMutex>
#include <QString>

#include <vector>

class Model;

// The scene's one list of models, in the order they were added. It owns the
// models in it, hands out ids and unique display names, and deletes models
// marked deleted at a safe point. Every operation takes the (non-recursive)
// mutex for its whole duration: none may be called while it is held, and no
// Model may be constructed then.
class ModelSet
{
public:
    static ModelSet* getInstance();

    void addModel(Model* model);
    bool removeModel(Model* model);
    std::vector<Model*> models() const;
    int count() const;
    Model* modelAt(int i) const;
    int indexOf(const Model* model) const;
    bool contains(const Model* model) const;
    // The pointer is listed and still names the model with that serial; for
    // holders that may outlive their model (addresses are reused).
    bool contains(const Model* model, quint64 serial) const;
    Model* getModelById(int id) const;
    Model* getModelBySerial(quint64 serial) const;
    Model* getModelByName(const QString& name) const;

    // The smallest id >= 0 that no listed model has; -1 when none is left.
    int newModelId() const;
    // "<file name> #<n>" with n one above the largest number in use.
    QString uniqueName(const QString& path) const;
    // Both count a model's id and name as they were when it was listed (in
    // constant time, not by walking the models): a listed model given
    // another id or name is told with modelChanged.
    void modelChanged(Model* model);

    void markAllDeleted();
    void collectLiveModels();
    // End of a set-aside: the models come back with the visible flags they
    // had, or are marked deleted once their save is over.
    void restoreSetAsideModels();
    void markSetAsideModelsDeleted();
    // Before the first frame: deletes every marked model with its support
    // groups, unless a ModelSetHold is out; afterwards the render pass does.
    void deleteMarkedModels();

    bool hasHiddenModels() const;

private:
    ModelSet() = default;

    mutable QMutex _m_mutex;
    std::vector<Model*> _m_models;
    ModelSetIndex _m_index;
    // A model set aside for a save, with its visible flag from before.
    struct SetAside
    {
        Model* model;
        bool wasVisible;
    };
    std::vector<SetAside> _m_hiddenModels;

    void forgetSetAside_(const Model* model);
};

/*
 * Keeps the scene's models in one list, with an index for ids and name numbers and a set-aside
 * list that remembers visibility, all guarded by one mutex. Lookups return raw pointers that the
 * lock no longer covers after the call, so holders check them again with contains. Deletion has
 * two stages: models are first marked and stay listed, then deleteMarkedModels takes them off the
 * list and frees them. Whatever changes the list must update the index and the set-aside entries
 * under the same lock.
 */
#include "core/ModelSet.h"

#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <climits>

#include "core/Model.h"
#include "core/ModelSetHold.h"
#include "core/SupportSetPort.h"
#include "core/ViewStatePort.h"

ModelSet* ModelSet::getInstance()
{
    // Never deleted, so it stays usable for code that runs during shutdown.
    static ModelSet* instance = new ModelSet();
    return instance;
}

void ModelSet::addModel(Model* model)
{
    QMutexLocker lock(&_m_mutex);
    _m_models.push_back(model);
    _m_index.listed(model);
}

// Takes the model off the list without freeing it; the caller has to. False when it was not
// listed.
bool ModelSet::removeModel(Model* model)
{
    QMutexLocker lock(&_m_mutex);
    auto it = std::find(_m_models.begin(), _m_models.end(), model);
    if (it == _m_models.end())
        return false;
    _m_models.erase(it);
    // The same pointer may be listed twice; index and set-aside let go of it only with its last
    // entry.
    if (std::find(_m_models.begin(), _m_models.end(), model) == _m_models.end()) {
        _m_index.unlisted(model);
        forgetSetAside_(model);
    }
    return true;
}

std::vector<Model*> ModelSet::models() const
{
    QMutexLocker lock(&_m_mutex);
    // Returns a copy, so callers can loop without the lock while the list changes. The models
    // themselves are not kept alive by it.
    return _m_models;
}

int ModelSet::count() const
{
    QMutexLocker lock(&_m_mutex);
    return int(_m_models.size());
}

Model* ModelSet::modelAt(int i) const
{
    QMutexLocker lock(&_m_mutex);
    return i >= 0 && i < int(_m_models.size()) ? _m_models[size_t(i)] : nullptr;
}

int ModelSet::indexOf(const Model* model) const
{
    QMutexLocker lock(&_m_mutex);
    auto it = std::find(_m_models.begin(), _m_models.end(), model);
    return it == _m_models.end() ? -1 : int(it - _m_models.begin());
}

bool ModelSet::contains(const Model* model) const
{
    return indexOf(model) >= 0;
}

bool ModelSet::contains(const Model* model, quint64 serial) const
{
    QMutexLocker lock(&_m_mutex);
    // Compares addresses before reading anything, so the pointer passed in may be dangling. The
    // serial then tells the model from a newer one at the same address.
    for (const Model* listed : _m_models)
        if (listed == model)
            return listed->_m_serial == serial;
    return false;
}

Model* ModelSet::getModelById(int id) const
{
    QMutexLocker lock(&_m_mutex);
    // Models marked deleted are still found until they leave the list.
    for (Model* model : _m_models)
        if (model->_m_id == id)
            return model;
    return nullptr;
}

Model* ModelSet::getModelBySerial(quint64 serial) const
{
    QMutexLocker lock(&_m_mutex);
    for (Model* model : _m_models)
        if (model->_m_serial == serial)
            return model;
    return nullptr;
}

Model* ModelSet::getModelByName(const QString& name) const
{
    QMutexLocker lock(&_m_mutex);
    for (Model* model : _m_models)
        if (model->_m_displayName == name)
            return model;
    return nullptr;
}

int ModelSet::newModelId() const
{
    QMutexLocker lock(&_m_mutex);
    return _m_index.freeId();
}

QString ModelSet::uniqueName(const QString& path) const
{
    // The folder is dropped: "parts/gear.stl" with next number 3 becomes "gear.stl #3".
    const QString prefix = QFileInfo(path).fileName() + QStringLiteral(" #");
    QMutexLocker lock(&_m_mutex);
    return QStringLiteral("%1%2").arg(prefix).arg(_m_index.nextNumber(prefix));
}

void ModelSet::modelChanged(Model* model)
{
    QMutexLocker lock(&_m_mutex);
    if (std::find(_m_models.begin(), _m_models.end(), model) == _m_models.end())
        return;
    // Taken out and entered again, so that the index picks up the model's present values.
    _m_index.unlisted(model);
    _m_index.listed(model);
}

void ModelSet::markAllDeleted()
{
    QMutexLocker lock(&_m_mutex);
    for (Model* model : _m_models)
        model->markDeleted();
}

void ModelSet::collectLiveModels()
{
    QMutexLocker lock(&_m_mutex);
    for (Model* model : _m_models) {
        if (model->_m_deleted)
            continue;
        // Records the visibility before clearing it, so a model the user had hidden stays hidden
        // after the restore. An earlier set-aside must be ended before the next one starts.
        _m_hiddenModels.push_back({model, model->_m_visible});
        model->_m_visible = false;
    }
}

void ModelSet::restoreSetAsideModels()
{
    QMutexLocker lock(&_m_mutex);
    for (const SetAside& aside : _m_hiddenModels)
        aside.model->_m_visible = aside.wasVisible;
    _m_hiddenModels.clear();
}

void ModelSet::markSetAsideModelsDeleted()
{
    QMutexLocker lock(&_m_mutex);
    // Only marks them; they stay listed and hidden until deleteMarkedModels.
    for (const SetAside& aside : _m_hiddenModels)
        aside.model->markDeleted();
    _m_hiddenModels.clear();
}

// A model that leaves the list leaves the set-aside too: its address may be
// reused by the next model.
void ModelSet::forgetSetAside_(const Model* model)
{
    const auto it = std::find_if(_m_hiddenModels.begin(), _m_hiddenModels.end(),
                                 [model](const SetAside& aside) { return aside.model == model; });
    if (it != _m_hiddenModels.end())
        _m_hiddenModels.erase(it);
}

bool ModelSet::hasHiddenModels() const
{
    QMutexLocker lock(&_m_mutex);
    return !_m_hiddenModels.empty();
}

void ModelSet::deleteMarkedModels()
{
    // The ports are reached before the lock: their first use may make the
    // window's objects, and making them reads the scene.
    if (ViewStatePort::instance()->firstFramePainted)
        return;
    SupportSetPort* supports = SupportSetPort::instance();
    // A job holding the scene may still read a marked model: the last hold
    // to go deletes them.
    std::vector<Model*> deleted;
    ModelSetHold::unlessHeld([this, &deleted] {
        QMutexLocker lock(&_m_mutex);
        // Collected first and erased afterwards, since erasing would invalidate the iterators of
        // this loop.
        for (Model* model : _m_models)
            if (model->_m_deleted)
                deleted.push_back(model);
        for (Model* model : deleted) {
            _m_models.erase(std::find(_m_models.begin(), _m_models.end(), model));
            _m_index.unlisted(model);
            forgetSetAside_(model);
        }
    });
    // Runs outside the lock, and does nothing when a hold kept the list from being filled. The
    // supports go first because their lookup needs the id stored in the model.
    for (Model* model : deleted) {
        supports->deleteSupportGroupsOf(model->_m_id);
        delete model;
    }
}

/*
 * Copies two flags of each model into a list in one locked pass, then answers questions from that
 * list by comparing pointers, without taking the lock or reading the model again.
 */
#include "support/ShownSelectedModels.h"

#include <QMutexLocker>

#include <algorithm>

#include "core/Model.h"
#include "core/ViewStatePort.h"

ShownSelectedModels ShownSelectedModels::read(const std::vector<Model*>& models)
{
    ShownSelectedModels read;
    QMutexLocker frame(&ViewStatePort::renderMutex());
    for (const Model* model : models)
        if (model)
            read.flags_.push_back({model, model->_m_visible, model->_m_selected});
    return read;
}

const ShownSelectedModels::Flags* ShownSelectedModels::find_(const Model* model) const
{
    const auto at = std::find_if(flags_.begin(), flags_.end(), [model](const Flags& f) { return f.model == model; });
    // Null for a model that read was not given, so shown, selected and contains all answer false
    // for it; read skips null entries, so a null model ends the same way.
    return at == flags_.end() ? nullptr : &*at;
}

bool ShownSelectedModels::contains(const Model* model) const
{
    return shown(model) && selected(model);
}

bool ShownSelectedModels::shown(const Model* model) const
{
    const Flags* flags = find_(model);
    return flags && flags->shown;
}

bool ShownSelectedModels::selected(const Model* model) const
{
    const Flags* flags = find_(model);
    return flags && flags->selected;
}

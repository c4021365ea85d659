#include "support/ShownSelectedModels.h"

#include <QMutexLocker>

#include <algorithm>

#include "core/Model.h"
#include "core/ViewStatePort.h"

ShownSelectedModels ShownSelectedModels::read(const std::vector<Model*>& models)
{
    ShownSelectedModels shown;
    QMutexLocker frame(&ViewStatePort::renderMutex());
    for (const Model* model : models)
        if (model && model->_m_selected && model->_m_visible)
            shown.chosen_.push_back(model);
    return shown;
}

bool ShownSelectedModels::contains(const Model* model) const
{
    return std::find(chosen_.begin(), chosen_.end(), model) != chosen_.end();
}

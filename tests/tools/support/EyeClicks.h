#pragma once

#include "common/TypedMoves.h"
#include "core/Model.h"
#include "scene/LoadedFileListModel.h"

// Clicks the eye of one model in the model list, hiding and showing it, as
// a user does while a job reads the scene.
class EyeClicks : public RepeatedInput
{
public:
    explicit EyeClicks(Model* model) : RepeatedInput(clickEyeOf_(model)) {}

private:
    static std::function<void(int)> clickEyeOf_(Model* model)
    {
        LoadedFileListModel* list = LoadedFileListModel::getInstance();
        list->doSyncWithModelset();
        return [list, model](int count) { list->setModelVisible(list->rowOfModel(model), count % 2 == 0); };
    }
};

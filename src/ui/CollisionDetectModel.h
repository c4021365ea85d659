#pragma once

#include "ui/ModelFlagListModel.h"

// The scene's models, each with a flag saying whether the collision marking
// of the dialog facade includes it. Rebuilt from the scene before a
// collision check. One per process, made on first use.
class CollisionDetectModel : public ModelFlagListModel
{
    Q_OBJECT
public:
    static CollisionDetectModel* getInstance();

private:
    CollisionDetectModel() = default;
};

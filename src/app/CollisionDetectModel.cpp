#include "app/CollisionDetectModel.h"

CollisionDetectModel* CollisionDetectModel::getInstance()
{
    static CollisionDetectModel* instance = new CollisionDetectModel();
    return instance;
}

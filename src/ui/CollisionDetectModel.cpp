/*
 * Creates the list on the first call and never deletes it.
 */
#include "ui/CollisionDetectModel.h"

CollisionDetectModel* CollisionDetectModel::getInstance()
{
    static CollisionDetectModel* instance = new CollisionDetectModel();
    return instance;
}

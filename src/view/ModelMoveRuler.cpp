/*
 * Keeps one process-wide record of a drag's start and a switch exposed as a property; start()
 * overwrites what an earlier drag left.
 */
#include "view/ModelMoveRuler.h"

ModelMoveRuler* ModelMoveRuler::getInstance()
{
    static ModelMoveRuler* instance = new ModelMoveRuler();
    return instance;
}

ModelMoveRuler::ModelMoveRuler()
{
    emit isOpenSwitch_Notify();
}

void ModelMoveRuler::setIsOpenSwitch(bool value)
{
    isOpenSwitch = value;
    emit isOpenSwitch_Notify();
}

void ModelMoveRuler::start(const QVector3D& at)
{
    active = true;
    startPoint = at;
    currentPoint = at;
}

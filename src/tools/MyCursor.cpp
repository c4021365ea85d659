/*
 * Stores one flag and signals every write to it, even when the value is unchanged.
 */
#include "tools/MyCursor.h"

MyCursor* MyCursor::getInstance()
{
    static MyCursor* instance = new MyCursor();
    return instance;
}

void MyCursor::setUpdateOBJ(bool value)
{
    updateOBJ = value;
    emit updateOBJ_Notify();
}

void MyCursor::updateCursor() {}

void MyCursor::setObj(QObject*) {}

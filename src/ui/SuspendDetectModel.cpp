#include "ui/SuspendDetectModel.h"

SuspendDetectModel* SuspendDetectModel::getInstance()
{
    static SuspendDetectModel* instance = new SuspendDetectModel();
    return instance;
}

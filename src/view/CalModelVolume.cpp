#include "view/CalModelVolume.h"

CalModelVolume* CalModelVolume::getInstance()
{
    static CalModelVolume* instance = new CalModelVolume();
    return instance;
}

CalModelVolume::CalModelVolume()
{
    name = QStringLiteral("CalModelVolume");
}

void CalModelVolume::exec()
{
    modelVolume = 0.0f;
    supportVolume = 0.0f;
}

#include "view/MouseParameters.h"

void MouseParameters::setNavValue2(int value)
{
    if (value == 2 && navigation2_ == 0)
        return;
    navigation2_ = value;
}

#include "app/GlobalPara.h"

GlobalPara* GlobalPara::getInstance()
{
    static GlobalPara* instance = new GlobalPara();
    return instance;
}

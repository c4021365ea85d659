#include "support/SupportPara.h"

SupportPara* SupportPara::getInstance()
{
    static SupportPara* instance = new SupportPara();
    return instance;
}

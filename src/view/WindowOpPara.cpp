#include "view/WindowOpPara.h"

WindowOpPara* WindowOpPara::getInstance()
{
    static WindowOpPara* instance = new WindowOpPara();
    return instance;
}

#include "app/Theme.h"

Theme* Theme::getInstance()
{
    static Theme* instance = new Theme();
    return instance;
}

void Theme::setDisableSpecifyTools(int bits)
{
    disableSpecifyTools = bits;
    emit disableSpecifyTools_Notify();
}

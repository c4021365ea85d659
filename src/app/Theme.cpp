#include "app/Theme.h"

Theme* Theme::getInstance()
{
    static Theme* instance = new Theme();
    return instance;
}

#include "net/WebServicesStart.h"

#include "net/CheckUpdate.h"
#include "net/FunctionSwitch.h"
#include "net/NetworkProxy.h"
#include "net/WebServiceSettings.h"

void startWebServices()
{
    NetworkProxy::getInstance();
    if (!WebServiceSettings::enabled())
        return;
    FunctionSwitch::getInstance();
    CheckUpdate::getInstance()->checkAtStart();
}

#include "net/WebServicesStart.h"

#include "io/MyFileDialog.h"
#include "net/CheckUpdate.h"
#include "net/FunctionSwitch.h"
#include "net/NetAdvert.h"
#include "net/NetworkProxy.h"
#include "net/PostUserInfo.h"
#include "net/WebServiceSettings.h"

#include <QTimer>

void startWebServices()
{
    NetworkProxy::getInstance();
    MyFileDialog::getInstance()->usageReport = [](const QString& key, const QString& value) {
        PostUserInfo::getInstance()->doOperation(key, value);
    };
    if (!WebServiceSettings::enabled())
        return;
    FunctionSwitch::getInstance();
    CheckUpdate::getInstance()->checkAtStart();
    // The advert waits until the window is up.
    QTimer::singleShot(3000, NetAdvert::getInstance(), [] {
        NetworkProxy::getInstance()->doOperation(
            QStringLiteral("netAdvert"), QStringLiteral("GET1"),
            QStringLiteral("softwareId=%1&softwareVersionId=%2")
                .arg(WebServiceSettings::softwareId(), WebServiceSettings::version()));
    });
}

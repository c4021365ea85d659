#pragma once

#include "net/NetworkBase.h"

#include <QJsonValue>
#include <QMap>

#include <functional>

// Fetches the remote feature switches once per run and turns the features
// of the user interface they name on or off.
class FunctionSwitch : public NetworkBase
{
    Q_OBJECT
public:
    static FunctionSwitch* getInstance();

public slots:
    void doOperation(QString operation, QString extra) override;
    void handleRecveDat(QJsonObject reply, QByteArray raw, QString method, QString operation) override;
    void handleFail(QString error) override;

private:
    FunctionSwitch();
    // A switch counts as its integer when it is a whole JSON number.
    static int switchValue_(const QJsonValue& value);

    QMap<QString, std::function<void(const QJsonValue&)>> switches;
};

#pragma once

#include <QList>
#include <QObject>
#include <QString>

class NetworkBase;

// The registry through which the user interface reaches the web services
// by name.
class NetworkProxy : public QObject
{
    Q_OBJECT
public:
    static NetworkProxy* getInstance();

    Q_INVOKABLE void doOperation(QString name, QString operation, QString extra);
    NetworkBase* findService(const QByteArray& name) const;

private:
    NetworkProxy();
    QList<NetworkBase*> services;
};

#pragma once

#include <QObject>
#include <QString>

// The QML singleton "MyTest": a hook the interface may call while it is
// being tried out; its operations do nothing.
class MyTest : public QObject
{
    Q_OBJECT
public:
    static MyTest* getInstance();

    Q_INVOKABLE void doOperation(QString para1, QString para2, QString para3);
    Q_INVOKABLE void doOperation(QString para1, QString para2) { doOperation(para1, para2, QString()); }
    Q_INVOKABLE void doOperation(QString para1) { doOperation(para1, QString(), QString()); }
    Q_INVOKABLE void doOperation() { doOperation(QString(), QString(), QString()); }

private:
    MyTest() = default;
};

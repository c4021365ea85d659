#pragma once

#include <QObject>

// Program-wide settings shown to QML as typed properties.
class GlobalPara : public QObject
{
    Q_OBJECT
public:
    static GlobalPara* getInstance();

signals:
    void graphicsQuality_Notify();
    void retranslateSig();

private:
    GlobalPara() = default;
};

#pragma once

#include <QObject>

// Slicing with several print profiles (per height, model or area).
class MultiProfileModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool bMultiProfileEnable READ getBMultiProfileEnable WRITE setBMultiProfileEnable
                   NOTIFY bMultiProfileEnable_Notify)
public:
    static MultiProfileModel* getInstance();

    bool getBMultiProfileEnable() const { return bMultiProfileEnable; }
    void setBMultiProfileEnable(bool value);

    bool bMultiProfileEnable = false;

signals:
    void bMultiProfileEnable_Notify();

private:
    MultiProfileModel() = default;
};

#pragma once

#include <QObject>

// Hook for a mouse cursor over tool handles. The handles show no cursor of
// their own, so updating changes nothing.
class MyCursor : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool updateOBJ READ getUpdateOBJ WRITE setUpdateOBJ NOTIFY updateOBJ_Notify)
public:
    static MyCursor* getInstance();

    bool getUpdateOBJ() const { return updateOBJ; }
    void setUpdateOBJ(bool value);

    Q_INVOKABLE void updateCursor();
    Q_INVOKABLE void setObj(QObject* obj);

signals:
    void updateOBJ_Notify();

private:
    MyCursor() = default;

    bool updateOBJ = false;
};

#pragma once

#include <QObject>
#include <QVector3D>

// Where a model drag started, so the measuring overlay can show how far the
// model moved along each axis. One per process, created on first use.
class ModelMoveRuler : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOpenSwitch READ getIsOpenSwitch WRITE setIsOpenSwitch NOTIFY isOpenSwitch_Notify)
public:
    static ModelMoveRuler* getInstance();

    bool getIsOpenSwitch() const { return isOpenSwitch; }
    void setIsOpenSwitch(bool value);

    // A drag of the model at that point (position with its lift) begins.
    void start(const QVector3D& at);

    bool isOpenSwitch = true;
    bool active = false;
    QVector3D startPoint;
    // Equal to the start point where a drag begins; nothing moves it later.
    QVector3D currentPoint;

signals:
    void isOpenSwitch_Notify();

private:
    ModelMoveRuler();
};

#pragma once

#include <QMap>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>

// Places the panels that float over the 3D view: a view registers each with
// an id, its wished place and its size; the manager restores the place the
// user last left it at, keeps it inside the view area, snaps it onto an edge
// it comes within 50 pixels of, pushes it off a window it would cover and
// follows the view when it is resized. The places users dragged windows to
// and the area size are kept in the global settings; a window never dragged
// opens where its view wishes it, however the manager moved it before.
// objectName is a change tick that every resize renews: views then read the
// places again. One per process, GUI thread only.
class FloatWindowManage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString objectName READ objectName WRITE setObjectNameTick NOTIFY objectName_Notify)
    Q_PROPERTY(bool enableFloatWindowManage READ getEnableFloatWindowManage WRITE setEnableFloatWindowManage
                   NOTIFY enableFloatWindowManage_Notify)
public:
    static constexpr int snapDistance = 50;

    static FloatWindowManage* getInstance();
    // The area size comes from the settings, else from the primary screen.
    explicit FloatWindowManage(QObject* parent = nullptr);

    void setObjectNameTick(const QString& tick);
    bool getEnableFloatWindowManage() const { return enableFloatWindowManage; }
    // Placement works only while this is on; every write notifies.
    void setEnableFloatWindowManage(bool enable);

    // Registers (or registers again) a window; false while placement is off.
    Q_INVOKABLE bool registerFLoatWindow(QString id, int x, int y, int width, int height);
    // A window that was hidden: it no longer keeps others off its place.
    // Where the user left it is still found when it registers again.
    Q_INVOKABLE void forgetFloatWindow(QString id);
    // The user dropped a window at (x, y): it snaps to near edges and steps
    // off any window it would cover, and the place is kept for later runs;
    // false when every way off was blocked: it then stays where it was
    // dropped.
    Q_INVOKABLE bool tryToMoveFloatWindow(QString id, int x, int y);
    Q_INVOKABLE int getRecommendX(QString id);
    Q_INVOKABLE int getRecommendY(QString id);
    // Windows keep the size they were registered with.
    Q_INVOKABLE int getRecommendWidth(QString id) const;
    Q_INVOKABLE int getRecommendHeight(QString id) const;
    // The view area changed size: windows at the right or bottom edge stay
    // docked to it, windows beyond it are pulled in.
    Q_INVOKABLE void resize(int width, int height);

    int areaWidth() const { return width; }
    int areaHeight() const { return height; }
    QRect windowRect(const QString& id) const { return windows.value(id); }

signals:
    void objectName_Notify();
    void enableFloatWindowManage_Notify();

private:
    bool inside_(const QRect& r) const;
    bool conflicts_(const QString& id, const QRect& r) const;
    void snapToEdges_(QRect& r) const;
    bool moveOffWindow_(const QString& id, QRect& r, const QRect& other) const;
    // Moves the window as a drop at (x, y) would; false when it had to stay
    // where it was dropped.
    bool place_(const QString& id, int x, int y);
    void savePlace_(const QString& id, const QRect& r);

    int width = 0;
    int height = 0;
    bool enableFloatWindowManage = false;
    // By id; an ordered map makes the overlap scan repeatable.
    QMap<QString, QRect> windows;
    // The windows whose place the user chose, now or in an earlier run.
    QSet<QString> chosen;
};

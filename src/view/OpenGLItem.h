#pragma once

#include <QMetaObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include "view/CubeFaceImages.h"

class CubeRender;
class QQuickWindow;

// The orientation cube in the corner of the 3D view ("OpenGLItem" of module
// Vexil 1.0): it turns with the scene, lights the face under the mouse, and
// a click on a face turns the scene to look at it. Drawn by CubeRender into
// the window's framebuffer after the scene pass.
class OpenGLItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool isCanRender READ getIsCanRender WRITE setIsCanRender NOTIFY isCanRender_Notify)
    Q_PROPERTY(float screenRatio READ getScreenRatio WRITE setScreenRatio NOTIFY screenRatio_Notify)
public:
    explicit OpenGLItem(QQuickItem* parent = nullptr);
    ~OpenGLItem() override;

    bool getIsCanRender() const { return isCanRender; }
    void setIsCanRender(bool value);
    float getScreenRatio() const { return screenRatio; }
    void setScreenRatio(float value);

    // The item's position in the window (logical pixels); the QML calls it
    // every 10 ms so that the cube's viewport follows the item.
    Q_INVOKABLE void moveXY(int x, int y);

    // "_cn" for "zh_CN", "_trcn" for "zh_TW", else "_en" (case-sensitive).
    static QString languageSuffix();
    // The face (0 top, 1 right, 2 bottom, 3 left, 4 front, 5 back) under a
    // point of the cube's viewport in normalised device coordinates; -1 for
    // none. Only faces turned towards the viewer count.
    int faceAt(float nx, float ny) const;
    // Shows the atlas of that language suffix and name; unknown pairs
    // change nothing.
    void showImage(const QString& suffix, const QString& name);

    bool isCanRender = false;
    float screenRatio = 1.0f;
    CubeRender* renderer = nullptr;
    int itemX = 0, itemY = 0;
    bool positionGiven = false;
    QStringList faceNames{"top", "right", "bottom", "left", "front", "back"};
    int hoveredFace = -1;

signals:
    void isCanRender_Notify();
    void screenRatio_Notify();

public slots:
    void sync();
    void cleanup();

protected:
    void hoverMoveEvent(QHoverEvent* event) override;
    void hoverLeaveEvent(QHoverEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void decodeFacesAfterFirstFrame_(QQuickWindow* win);
    void handleWindowChanged_(QQuickWindow* win);
    void refreshWindow_();

    CubeFaceImages faceImages_;
    QMetaObject::Connection firstFrame_;
    bool facesAwaitFirstFrame_ = false;
};

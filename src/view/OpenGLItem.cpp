#include "view/OpenGLItem.h"

#include <QMatrix4x4>
#include <QQuickWindow>
#include <QRunnable>
#include <QVector2D>
#include <QVector>

#include <utility>

#include "settings/GlobalParaPort.h"
#include "view/CubeRender.h"
#include "view/WindowOpPara.h"

namespace {

float cross2d(const QVector2D& a, const QVector2D& b)
{
    return a.x() * b.y() - a.y() * b.x();
}

} // namespace

OpenGLItem::OpenGLItem(QQuickItem* parent)
    : QQuickItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
    // The first frame shows the plain picture of the language in use: it is
    // decoded while the rest of the window is made.
    faceImages_.decodeInBackground(languageSuffix(), QStringLiteral("normal"));
    connect(this, &QQuickItem::windowChanged, this, &OpenGLItem::handleWindowChanged_);
    connect(GlobalParaPort::instance(), &GlobalParaPort::retranslateSig, this, [this] {
        if (isCanRender) {
            showImage(languageSuffix(), QStringLiteral("normal"));
            refreshWindow_();
        }
    });
    WindowOpPara* view = WindowOpPara::getInstance();
    connect(view, &ViewStatePort::uiMode_Notify, this, [this, view] {
        if (view->uiMode == QLatin1String("preview")) {
            showImage(languageSuffix(), QStringLiteral("normal"));
            refreshWindow_();
        }
    });
}

namespace {

// Frees the cube's GL objects on the render thread. A window being torn
// down drops its jobs without running them: the renderer goes then too.
class CubeRenderRelease : public QRunnable
{
public:
    explicit CubeRenderRelease(CubeRender* renderer) : renderer_(renderer) {}
    ~CubeRenderRelease() override { delete renderer_; }
    void run() override
    {
        delete renderer_;
        renderer_ = nullptr;
    }

private:
    CubeRender* renderer_;
};

} // namespace

// The renderer draws on the render thread, which may be in a frame now: it
// is handed over to be freed there.
OpenGLItem::~OpenGLItem()
{
    if (renderer && window())
        window()->scheduleRenderJob(new CubeRenderRelease(renderer), QQuickWindow::NoStage);
    else
        delete renderer;
}

void OpenGLItem::setIsCanRender(bool value)
{
    isCanRender = value;
    emit isCanRender_Notify();
}

void OpenGLItem::setScreenRatio(float value)
{
    screenRatio = value;
    emit screenRatio_Notify();
}

void OpenGLItem::moveXY(int x, int y)
{
    itemX = x;
    itemY = y;
    positionGiven = true;
}

QString OpenGLItem::languageSuffix()
{
    const QString language = GlobalParaPort::instance()->getLanguageName();
    if (language == QLatin1String("zh_CN"))
        return QStringLiteral("_cn");
    if (language == QLatin1String("zh_TW"))
        return QStringLiteral("_trcn");
    return QStringLiteral("_en");
}

void OpenGLItem::showImage(const QString& suffix, const QString& name)
{
    if (!renderer)
        return;
    const QImage image = faceImages_.image(suffix, name);
    if (!image.isNull())
        renderer->setImage(image);
}

void OpenGLItem::handleWindowChanged_(QQuickWindow* win)
{
    if (!win)
        return;
    connect(win, &QQuickWindow::beforeSynchronizing, this, &OpenGLItem::sync, Qt::DirectConnection);
    connect(win, &QQuickWindow::sceneGraphInvalidated, this, &OpenGLItem::cleanup, Qt::DirectConnection);
    win->setClearBeforeRendering(false);
    decodeFacesAfterFirstFrame_(win);
}

// The other pictures are decoded once the window has shown its first frame,
// so that their decoding does not compete with the window's making. The
// connection stays until the window changes: dropped while the render thread
// emits, it would have Qt free its functor on that thread.
void OpenGLItem::decodeFacesAfterFirstFrame_(QQuickWindow* win)
{
    disconnect(firstFrame_);
    facesAwaitFirstFrame_ = true;
    firstFrame_ = connect(win, &QQuickWindow::frameSwapped, this, [this] {
        if (std::exchange(facesAwaitFirstFrame_, false))
            faceImages_.decodeRestInBackground();
    }, Qt::QueuedConnection);
}

// Render thread; the GUI thread waits meanwhile.
void OpenGLItem::sync()
{
    QQuickWindow* win = window();
    if (!win)
        return;
    if (!renderer) {
        renderer = new CubeRender(this);
        renderer->initialize(faceImages_.image(languageSuffix(), QStringLiteral("normal")));
        renderer->resizeGL();
        renderer->setWindow(win);
        // The scene item's pass, connected first, clears the frame: the
        // cube comes after it.
        connect(win, &QQuickWindow::beforeRendering, renderer, &CubeRender::render, Qt::DirectConnection);
        connect(win, &QQuickWindow::widthChanged, renderer, [this] { if (renderer) renderer->resizeGL(); });
        connect(win, &QQuickWindow::heightChanged, renderer, [this] { if (renderer) renderer->resizeGL(); });
    }
    const QPointF scenePosition = mapToScene(QPointF(0, 0));
    const int x = positionGiven ? itemX : int(scenePosition.x());
    const int y = positionGiven ? itemY : int(scenePosition.y());
    renderer->setViewPort(x, y, int(width()), int(height()));
    renderer->enabled = isCanRender;
    renderer->takeSceneTurn();
}

void OpenGLItem::cleanup()
{
    delete renderer;
    renderer = nullptr;
}

int OpenGLItem::faceAt(float nx, float ny) const
{
    if (!renderer)
        return -1;
    const QMatrix4x4& projection = renderer->projection();
    const float depth = projection.map(QVector3D(0, 0, -5)).z();
    bool invertible = false;
    const QMatrix4x4 inverse = projection.inverted(&invertible);
    if (!invertible)
        return -1;
    const QVector3D p3 = inverse.map(QVector3D(nx, ny, depth));
    const QVector2D p(p3.x(), p3.y());
    const WindowOpPara* view = WindowOpPara::getInstance();
    QMatrix4x4 turn;
    turn.rotate(view->xRot, 1, 0, 0);
    turn.rotate(view->yRot, 0, 1, 0);
    turn.rotate(view->zRot, 0, 0, 1);
    const QVector<float>& corners = renderer->pickCorners();
    for (int t = 0; t < 12; ++t) {
        QVector2D k[3];
        for (int i = 0; i < 3; ++i) {
            const float* c = corners.constData() + (t * 3 + i) * 3;
            k[i] = turn.map(QVector3D(c[0], c[1], c[2])).toVector2D();
        }
        if (cross2d(k[1] - k[0], k[2] - k[0]) <= 0)
            continue;
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i)
            inside = cross2d(k[(i + 1) % 3] - k[i], p - k[i]) >= 0;
        if (inside)
            return t / 2;
    }
    return -1;
}

void OpenGLItem::hoverMoveEvent(QHoverEvent* event)
{
    if (!renderer)
        return;
    const float dpr = WindowOpPara::getInstance()->devicePixelRatio;
    const QRect viewport = renderer->viewport();
    if (viewport.width() <= 0 || viewport.height() <= 0)
        return;
    const float px = float(event->posF().x()) * dpr;
    const float py = float(event->posF().y()) * dpr;
    const float nx = px * 2 / viewport.width() - 1;
    const float ny = (viewport.height() - py - 1) * 2 / viewport.height() - 1;
    hoveredFace = faceAt(nx, ny);
    showImage(languageSuffix(), hoveredFace >= 0 ? faceNames.at(hoveredFace) : QStringLiteral("normal"));
    refreshWindow_();
}

void OpenGLItem::hoverLeaveEvent(QHoverEvent* event)
{
    Q_UNUSED(event);
    showImage(languageSuffix(), QStringLiteral("normal"));
    refreshWindow_();
}

void OpenGLItem::mousePressEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    if (hoveredFace >= 0)
        WindowOpPara::getInstance()->setViewAxis(faceNames.at(hoveredFace), true);
}

void OpenGLItem::refreshWindow_()
{
    if (window())
        window()->update();
}

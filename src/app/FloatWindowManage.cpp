/*
 * Keeps one rectangle per window id inside an area of width by height, and tries to place windows
 * so that they do not overlap. A move, or a registration that conflicts, goes through place_,
 * which snaps to the edges and then steps off a window in the way. Ids in chosen have their place
 * written to the settings, and it is read back when the id is registered again. Registering comes
 * first, since it gives a rectangle its size.
 */
#include "app/FloatWindowManage.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "app/AppLog.h"
#include "core/NumberText.h"
#include "settings/ConfigSet.h"

namespace {

const char* const kAreaKey = "floatWindowSize";

QString placeKey(const QString& id)
{
    return QStringLiteral("floatWindow_") + id;
}

// "x,y" as two numbers stored under key; false unless the text has exactly
// two parts, and false (the log naming the key) when one is no number.
bool readPair(const QString& key, const QString& text, int* first, int* second)
{
    const QStringList parts = text.split(',');
    if (parts.size() != 2)
        return false;
    const std::optional<int> x = NumberText::toInt(parts[0]), y = NumberText::toInt(parts[1]);
    if (!x || !y) {
        qCWarning(appLog).noquote() << "settings value not used:" << NumberText::notANumber(key, text);
        return false;
    }
    *first = *x;
    *second = *y;
    return true;
}

// Renewed by every resize of any manager.
int resizeTick = 0;

} // namespace

FloatWindowManage* FloatWindowManage::getInstance()
{
    static FloatWindowManage* instance = new FloatWindowManage();
    return instance;
}

FloatWindowManage::FloatWindowManage(QObject* parent) : QObject(parent)
{
    const QString saved = ConfigSet::getInstance()->getGlobalConfParaS(QLatin1String(kAreaKey));
    // readPair leaves width and height untouched when it fails; the screen's available size then
    // fills them in.
    if (readPair(QLatin1String(kAreaKey), saved, &width, &height))
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        width = screen->availableGeometry().width();
        height = screen->availableGeometry().height();
    }
}

void FloatWindowManage::setObjectNameTick(const QString& tick)
{
    setObjectName(tick);
    emit objectName_Notify();
}

void FloatWindowManage::setEnableFloatWindowManage(bool enable)
{
    enableFloatWindowManage = enable;
    emit enableFloatWindowManage_Notify();
}

bool FloatWindowManage::inside_(const QRect& r) const
{
    // A QRect's right() is left + width - 1, and right() == width still counts as inside. Snapping
    // puts windows exactly there, so a stricter test would reject them in moveOffWindow_.
    return r.left() >= 0 && r.top() >= 0 && r.right() <= width && r.bottom() <= height;
}

bool FloatWindowManage::conflicts_(const QString& id, const QRect& r) const
{
    if (!inside_(r))
        return true;
    for (auto it = windows.constBegin(); it != windows.constEnd(); ++it) {
        if (it.key() != id && it.value().intersects(r))
            return true;
    }
    return false;
}

bool FloatWindowManage::registerFLoatWindow(QString id, int x, int y, int w, int h)
{
    if (!enableFloatWindowManage)
        return false;
    // A saved place replaces the x and y passed in; without one they stay as given.
    if (readPair(placeKey(id), ConfigSet::getInstance()->getGlobalConfParaS(placeKey(id)), &x, &y))
        chosen.insert(id);
    const QRect r(x, y, w, h);
    const bool conflicted = conflicts_(id, r);
    // Stored before place_ runs, as place_ takes the size from this rectangle.
    windows.insert(id, r);
    if (!conflicted)
        return true;
    place_(id, x, y);
    if (chosen.contains(id))
        savePlace_(id, windows.value(id));
    return true;
}

void FloatWindowManage::forgetFloatWindow(QString id)
{
    // The id stays in chosen, and its saved place in the settings.
    windows.remove(id);
}

void FloatWindowManage::snapToEdges_(QRect& r) const
{
    if (r.left() < snapDistance)
        r.moveLeft(0);
    if (r.top() < snapDistance)
        r.moveTop(0);
    // Right and bottom are checked last, so they win over left and top. With width 800, a window
    // 100 wide snaps to right() 800 and left() 701.
    if (r.right() > width - snapDistance)
        r.moveRight(width);
    if (r.bottom() > height - snapDistance)
        r.moveBottom(height);
}

// Tries the four sides of other, nearest first; on success r is moved there.
bool FloatWindowManage::moveOffWindow_(const QString& id, QRect& r, const QRect& other) const
{
    struct Candidate
    {
        int distance;
        QRect moved;
    };
    // QRect edges are inclusive, hence the extra pixel; without it the two would still intersect.
    // With other 50x50 at 100,100 and r 40x40 at 140,120, the distances are 29, 59, 79 and 9, so
    // the right side is tried first, at x = 150.
    std::array<Candidate, 4> candidates{{
        {std::abs(other.bottom() - r.top()), r.translated(0, other.bottom() + 1 - r.top())},
        {std::abs(other.top() - r.bottom()), r.translated(0, other.top() - 1 - r.bottom())},
        {std::abs(other.left() - r.right()), r.translated(other.left() - 1 - r.right(), 0)},
        {std::abs(other.right() - r.left()), r.translated(other.right() + 1 - r.left(), 0)},
    }};
    // Equal distances keep the order below, above, left, right.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    for (const Candidate& c : candidates) {
        if (!conflicts_(id, c.moved)) {
            r = c.moved;
            return true;
        }
    }
    return false;
}

bool FloatWindowManage::tryToMoveFloatWindow(QString id, int x, int y)
{
    if (!enableFloatWindowManage)
        return false;
    const bool placed = place_(id, x, y);
    chosen.insert(id);
    savePlace_(id, windows.value(id));
    return placed;
}

bool FloatWindowManage::place_(const QString& id, int x, int y)
{
    QRect r = windows.value(id, QRect(0, 0, 0, 0));
    r.moveTopLeft(QPoint(x, y));
    // The fallback, without snapping: when no side is free, this position is stored despite the
    // overlap and false is returned.
    const QRect requested = r;
    snapToEdges_(r);
    bool placed = true;
    for (auto it = windows.constBegin(); it != windows.constEnd(); ++it) {
        if (it.key() == id || !it.value().intersects(r))
            continue;
        if (!moveOffWindow_(id, r, it.value())) {
            r = requested;
            placed = false;
        }
        // One window is enough, as a successful move was already checked against the others.
        break;
    }
    windows.insert(id, r);
    return placed;
}

void FloatWindowManage::savePlace_(const QString& id, const QRect& r)
{
    ConfigSet::getInstance()->setGlobalConfParaS(placeKey(id), QStringLiteral("%1,%2").arg(r.x()).arg(r.y()));
}

int FloatWindowManage::getRecommendX(QString id)
{
    // A placeholder for an id not registered yet; a null QRect intersects nothing, so it blocks no
    // other window.
    if (!windows.contains(id))
        windows.insert(id, QRect(0, 0, 0, 0));
    return windows.value(id).x();
}

int FloatWindowManage::getRecommendY(QString id)
{
    if (!windows.contains(id))
        windows.insert(id, QRect(0, 0, 0, 0));
    return windows.value(id).y();
}

int FloatWindowManage::getRecommendWidth(QString) const
{
    return 0;
}

int FloatWindowManage::getRecommendHeight(QString) const
{
    return 0;
}

void FloatWindowManage::resize(int newWidth, int newHeight)
{
    if (newWidth <= 0 || newHeight <= 0)
        return;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        QRect& r = it.value();
        // Compares with the old width, so width must be updated after the loop. From 800 to 1000,
        // a window with right() 800 follows the edge and one with 500 stays; from 800 to 600, one
        // with 650 is pulled back to 600.
        if (r.right() >= width || r.right() >= newWidth)
            r.moveRight(newWidth);
        if (r.bottom() >= height || r.bottom() >= newHeight)
            r.moveBottom(newHeight);
        if (chosen.contains(it.key()))
            savePlace_(it.key(), r);
    }
    width = newWidth;
    height = newHeight;
    ConfigSet::getInstance()->setGlobalConfParaS(QLatin1String(kAreaKey),
                                                 QStringLiteral("%1,%2").arg(width).arg(height));
    // Gives a new object name and emits objectName_Notify even when the size is the same as
    // before.
    setObjectNameTick(QString::number(resizeTick++));
}

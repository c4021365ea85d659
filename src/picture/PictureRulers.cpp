/*
 * Divides a ruler's pixel width into ticks and draws the top and left rulers. paint asks scaleFor
 * once, from the top ruler's width, and hands the same scale to paintTicks_ for both rulers, so
 * their ticks share one spacing. A width that cannot be divided leaves pixelsPerTick at 0, and
 * paint then draws nothing.
 */
#include "picture/PictureRulers.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kLongTick = 15.0;
constexpr double kShortTick = 10.0;
constexpr double kDarkSurround = 30.0;

} // namespace

PictureRulers::Scale PictureRulers::scaleFor(double rulerWidth, double machineWidth)
{
    Scale scale;
    const double millimetres = std::floor(machineWidth + 0.5);
    // The width was rounded to whole millimetres first, so a machine width under 0.5 counts as 0
    // and gets the default scale.
    if (millimetres <= 0.0 || rulerWidth <= 0.0)
        return scale;
    double f = rulerWidth / millimetres;
    if (f < 8.0) {
        // A 1000 pixel ruler over 200 mm gives f = 5; ceil(8 / 5) = 2 mm per tick, so the ticks
        // fall 10 pixels apart.
        scale.mmPerTick = std::ceil(8.0 / f);
        f *= scale.mmPerTick;
    } else if (f > 150.0) {
        scale.mmPerTick = double(0.05f);
        scale.ticksPerLabel = 20;
        f *= scale.mmPerTick;
    } else if (f > 100.0) {
        scale.mmPerTick = double(0.1f);
        scale.ticksPerLabel = 10;
        f *= scale.mmPerTick;
    }
    scale.pixelsPerTick = f;
    return scale;
}

void PictureRulers::paint(QPainter* painter, const QRectF& top, const QRectF& left, double machineWidth)
{
    const Scale scale = scaleFor(top.width(), machineWidth);
    if (scale.pixelsPerTick <= 0.0)
        return;
    painter->setPen(left.y() <= kDarkSurround ? Qt::black : Qt::white);
    paintTicks_(painter, top, true, scale);
    painter->setPen(top.x() <= kDarkSurround ? Qt::black : Qt::white);
    paintTicks_(painter, left, false, scale);
    painter->setPen(Qt::white);
    painter->setBrush(Qt::white);
}

void PictureRulers::paintTicks_(QPainter* painter, const QRectF& ruler, bool alongX, const Scale& scale)
{
    const QFontMetrics metrics(painter->font());
    const double length = alongX ? ruler.width() : ruler.height();
    const double f = scale.pixelsPerTick;
    // The comparison includes the end: 100 pixels at 10 per tick give n = 0 to 10, eleven ticks.
    for (int n = 0; length / f >= n; ++n) {
        const bool labelled = n % scale.ticksPerLabel == 0;
        const double tickEnd = labelled ? kLongTick : kShortTick;
        const double at = (alongX ? ruler.x() : ruler.y()) + n * f;
        if (alongX)
            painter->drawLine(QPointF(at, ruler.y()), QPointF(at, ruler.y() + tickEnd));
        else
            painter->drawLine(QPointF(ruler.x(), at), QPointF(ruler.x() + tickEnd, at));
        if (!labelled)
            continue;
        // As a double, 0.05f lies slightly above 0.05, so 20 ticks come to just over 1 and trunc
        // gives 1, not 0.
        const QString label = QString::number(std::trunc(n * scale.mmPerTick), 'f', 0);
        const int textWidth = metrics.horizontalAdvance(label);
        const int textHeight = metrics.height();
        if (alongX)
            painter->drawText(QPointF(int(at - textWidth / 2.0), int(textHeight + ruler.y() + tickEnd)), label);
        else
            painter->drawText(QPointF(int(ruler.x() + tickEnd + 5), int(textHeight / 2.0 + at - 2)), label);
    }
}

/*
 * Draws an SVG into a transparent image and puts a fading dark border round it. The border is
 * painted as four gradient triangles meeting in the centre; the picture then covers their middle,
 * so only the rim of the shading stays visible.
 */
#include "startup/SplashScreen.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>
#include <QSvgRenderer>

#include <algorithm>

QPixmap SplashScreen::render(const QString& svgResource, double displayScale)
{
    QImage picture(int(displayScale * 855), int(displayScale * 513), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QSvgRenderer svg(svgResource);
    QPainter painter(&picture);
    svg.render(&painter);
    painter.end();
    return QPixmap::fromImage(withShadowBorder(picture));
}

QImage SplashScreen::withShadowBorder(const QImage& picture)
{
    const int w = picture.width(), h = picture.height();
    // The margin is the larger one-percent growth, cut to whole pixels: 855 x 513 gives max(5, 8)
    // = 8, so the canvas is 863 x 521 and each side gets 4.
    const int m = std::max(int(1.01 * h) - h, int(1.01 * w) - w);
    QImage framed(w + m, h + m, QImage::Format_ARGB32);
    framed.fill(Qt::transparent);
    const int W = framed.width(), H = framed.height();
    const QPoint centre(W / 2, H / 2);

    QPainter painter(&framed);
    painter.setPen(QColor("#00000000"));
    // One triangle from the centre to each side, shaded towards that side.
    const struct {
        QPoint a, b, end;
        double edge;
    } sides[] = {
        {{0, 0}, {W, 0}, {centre.x(), 0}, double(h) / H},
        {{0, H}, {W, H}, {centre.x(), H}, double(h) / H},
        {{0, 0}, {0, H}, {0, centre.y()}, double(w) / W},
        {{W, 0}, {W, H}, {W, centre.y()}, double(w) / W},
    };
    for (const auto& side : sides) {
        QLinearGradient shade(centre, side.end);
        shade.setColorAt(0, QColor("#000000"));
        shade.setColorAt(side.edge, QColor("#50000000"));
        shade.setColorAt(1, QColor("#00000000"));
        painter.setBrush(shade);
        painter.drawPolygon(QPolygon({centre, side.a, side.b}));
    }
    // Source mode replaces the shading outright; with the default mode, black would show through
    // the picture's transparent pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage((W - w) / 2, (H - h) / 2, picture);
    return framed;
}

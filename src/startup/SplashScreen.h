#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// The picture shown while the program starts: the splash drawing rendered at
// 855 x 513 times the display scale, framed by a soft shadow.
class SplashScreen
{
public:
    // The drawing from the SVG resource at that scale, with its shadow.
    static QPixmap render(const QString& svgResource, double displayScale);
    // The picture on a slightly larger transparent canvas whose border fades
    // from black at alpha 0x50 at the picture's edge to nothing outside.
    static QImage withShadowBorder(const QImage& picture);
};

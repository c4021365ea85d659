/*
 * Turns a layer's outlines into an SVG document and renders such a document back into a grey
 * picture. layerDocument() maps millimetres around the platform centre onto display pixels, using
 * the sizes and the mirror flag that Frame::of() takes from the save inputs. picture() goes the
 * other way at a size the caller names and reads the result from the alpha channel. The functions
 * keep no state between calls.
 */
#include "formats/ZipImageSvg.h"

#include "formats/SliceSaveInputs.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

namespace ZipImageSvg {

Frame Frame::of(const SliceSaveInputs& in)
{
    Frame f;
    f.resolutionX = in.resolutionX;
    f.resolutionY = in.resolutionY;
    f.machineWidth = in.machineWidth;
    f.machineDepth = in.machineDepth;
    f.mirrored = in.projectType == QLatin1String("LCD_mirror");
    return f;
}

QString fileName(int index)
{
    return QStringLiteral("%1.svg").arg(index);
}

QString layerDocument(const Frame& frame, const std::vector<std::vector<QVector2D>>& contours)
{
    const float s = frame.mirrored ? -1.0f : 1.0f;
    const double w = frame.machineWidth, d = frame.machineDepth;
    const float halfW = float(w / 2), halfD = float(d / 2);
    const float sx = float(frame.resolutionX / w), sy = float(frame.resolutionY / d);

    QString text;
    QTextStream out(&text);
    auto point = [&](const QVector2D& p) {
        // With 1000 pixels over 100 mm, x = 20 lands at (20 + 50) * 10 = 700, or at 300 when
        // mirrored. Y is subtracted because SVG counts rows downwards while the platform's Y grows
        // upwards.
        const float x = (s * p.x() + halfW) * sx;
        const float y = (halfD - p.y()) * sy;
        out << x << ' ' << y;
    };
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        << "<svg version=\"1.1\" id=\"" << QString::fromUtf8("\xC3\x8D\xC2\xBC\xC2\xB2\xC3\xA3") << "_1\" "
        << "xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" x=\"0px\" y=\"0px\"\n"
        << "viewBox=\"0 0 " << frame.resolutionX << ' ' << frame.resolutionY << "\" xml:space=\"preserve\">\n"
        << "<g>\n"
        << "<path d=\"";
    for (const std::vector<QVector2D>& c : contours) {
        const int n = int(c.size());
        if (n == 0)
            continue;
        out << " M";
        point(c[0]);
        // For the closed square a b c d a (n = 5) the loop adds b, c, d, or d, c, b when mirrored.
        // One or two points give only a start and a "Z", which cover no area.
        if (n >= 3) {
            // Mirroring turns the outline over; walking it backwards keeps
            // outer outlines and holes turning the way they did.
            for (int k = 1; k <= n - 2; ++k) {
                out << " L";
                point(c[size_t(frame.mirrored ? n - 1 - k : k)]);
            }
        }
        out << 'Z';
    }
    out << "\" />\n"
        << "</g>\n"
        << "</svg>\n";
    out.flush();
    return text;
}

QImage picture(const QString& path, int width, int height)
{
    if (width <= 0 || height <= 0)
        return QImage();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage();
    QImage drawn(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the coverage is read from alpha, so it has to start
    // at zero.
    drawn.fill(Qt::transparent);
    {
        // The scope ends the painter before the pixels are read.
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    // The path carries no colour of its own: how much of a pixel it covers
    // is how much light the pixel gets.
    QImage grey(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(qAlpha(in[x]));
    }
    return grey;
}

} // namespace ZipImageSvg

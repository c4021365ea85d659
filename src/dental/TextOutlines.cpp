/*
 * Draws text into a greyscale image, collects the pixel edges between black and white as directed
 * corner-to-corner steps, and chains them into closed loops. Each loop is then reduced to its
 * turning points.
 */
#include "dental/TextOutlines.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <map>

namespace TextOutlines {

namespace {

constexpr int fontPixels = 100;
constexpr int margin = 10;

using Corner = std::pair<int, int>;

// Pixel corners joined along straight runs keep only the turning points.
std::vector<QVector2D> simplified(const std::vector<Corner>& loop)
{
    std::vector<QVector2D> out;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        const Corner& a = loop[(i + n - 1) % n];
        const Corner& b = loop[i];
        const Corner& c = loop[(i + 1) % n];
        // Compares the cross product of both steps with zero: (0,0), (1,0), (2,0) gives 0 == 0 and
        // drops the middle, while (0,0), (1,0), (1,1) gives 1 against 0 and keeps it.
        const bool straight = (b.first - a.first) * (c.second - b.second) == (b.second - a.second) * (c.first - b.first);
        if (!straight)
            out.emplace_back(float(b.first), float(b.second));
    }
    return out;
}

} // namespace

std::vector<std::vector<QVector2D>> renderTextToImage(const QString& text)
{
    QFont font;
    font.setPixelSize(fontPixels);
    const QFontMetrics metrics(font);
    // Empty text still gets 1 + 20 columns, leaving the border as the only outline.
    const int width = std::max(1, metrics.horizontalAdvance(text)) + 2 * margin;
    const int height = metrics.height() + 2 * margin;
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    {
        // The inner scope ends the painting before pixels are read.
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText takes the baseline, so the ascent is added to keep the top inside the margin.
        painter.drawText(margin, margin + metrics.ascent(), text);
    }
    // Beyond the image counts as black, so the white field has a border.
    const auto black = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return true;
        return qGray(image.pixel(x, y)) < 127;
    };
    // Edges with black on their right, from corner to corner.
    std::multimap<Corner, Corner> edges;
    // Starts one pixel outside, so the black surround yields edges too.
    for (int y = -1; y <= height; ++y)
        for (int x = -1; x <= width; ++x) {
            if (!black(x, y))
                continue;
            if (y - 1 >= -1 && !black(x, y - 1))
                edges.insert({{x, y}, {x + 1, y}});
            if (x + 1 <= width && !black(x + 1, y))
                edges.insert({{x + 1, y}, {x + 1, y + 1}});
            if (y + 1 <= height && !black(x, y + 1))
                edges.insert({{x + 1, y + 1}, {x, y + 1}});
            if (x - 1 >= -1 && !black(x - 1, y))
                edges.insert({{x, y + 1}, {x, y}});
        }
    std::vector<std::vector<QVector2D>> loops;
    while (!edges.empty()) {
        std::vector<Corner> loop;
        auto it = edges.begin();
        const Corner start = it->first;
        Corner at = start;
        do {
            loop.push_back(at);
            const Corner next = it->second;
            // Each edge is used once, which ends the tracing even where diagonal black pixels
            // share a corner and two edges start there.
            edges.erase(it);
            at = next;
            it = edges.find(at);
        } while (at != start && it != edges.end());
        if (loop.size() >= 3)
            loops.push_back(simplified(loop));
    }
    return loops;
}

} // namespace TextOutlines

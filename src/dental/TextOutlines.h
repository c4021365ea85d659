#pragma once

#include <QString>
#include <QVector2D>

#include <vector>

// Text as outlines: drawn black on white with a 100-pixel font and traced
// along the pixel edges between black and white (grey threshold 127), in
// image coordinates (y downward). The image's own border is one of the
// outlines, the largest.
namespace TextOutlines {

std::vector<std::vector<QVector2D>> renderTextToImage(const QString& text);

} // namespace TextOutlines

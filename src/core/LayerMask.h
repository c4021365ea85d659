#pragma once

#include <QString>
#include <QVector>

#include <vector>

// The LCD mask: an intensity grid (0..255, 255 = full exposure) at the
// printer's resolution that scales every exposed pixel of a layer image.

// Loads the mask picture scaled to width x height into grid, averaging the
// grey values over runs of block columns. Null when the file does not exist
// (grid then stays as it was); an unreadable picture gives a grid of zeros.
int* loadMaskImage(QVector<int>& grid, QString path, int width, int height, int block);

// Scales every non-zero layer value by the mask value of its pixel. The
// mirror codes (0 left-right, 1 top-bottom, 2 half turn) map a layer pixel to
// its mask pixel, applied from the last code to the first.
void applyMaskToLayer(short* layer, const int* mask, int width, int height,
                      const std::vector<int>& mirrors);

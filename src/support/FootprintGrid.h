#pragma once

#include <cstdint>
#include <vector>

struct Box2f;

// A grid of square one-byte cells laid over a 2D box with a margin: the
// box's remainder is split evenly on both sides and `border` extra rings of
// cells surround it.
class FootprintGrid
{
public:
    FootprintGrid(const Box2f& box, double cellSize, int border);

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < nx && y < ny; }
    uint8_t& at(int x, int y) { return cells[size_t(x) * size_t(ny) + size_t(y)]; }
    uint8_t at(int x, int y) const { return cells[size_t(x) * size_t(ny) + size_t(y)]; }

    double cellSize = 0.0;
    double halfCell = 0.0;
    int nx = 0;
    int ny = 0;
    float originX = 0.0f;
    float originY = 0.0f;
    // nx columns of ny cells; cell (x, y) at x * ny + y.
    std::vector<uint8_t> cells;
};

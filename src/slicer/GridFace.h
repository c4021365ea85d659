#pragma once

// Where a grid line crosses the inner face of the wall band: the wall-front
// cell's index along the line and the direction (0 -x, 1 +x, 2 -y, 3 +y,
// 4 -z, 5 +z) in which the open interior lies. Odd directions open a run of
// interior cells along the line, even ones close it.
struct GridFace
{
    int position = 0;
    int direction = 0;

    bool opens() const { return direction % 2 == 1; }
    bool operator<(const GridFace& o) const
    {
        return position != o.position ? position < o.position : direction < o.direction;
    }
};

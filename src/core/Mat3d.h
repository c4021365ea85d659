#pragma once

// 3x3 double matrix stored row by row: element (r, c) at index 3r + c. It acts
// on column vectors. A default-constructed matrix is all zeros.
struct Mat3d
{
    double m[9] = {};

    static Mat3d identity()
    {
        Mat3d i;
        i.m[0] = i.m[4] = i.m[8] = 1.0;
        return i;
    }

    double& at(int r, int c) { return m[3 * r + c]; }
    double at(int r, int c) const { return m[3 * r + c]; }
};

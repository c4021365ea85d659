#pragma once

// 4x4 double matrix stored row by row: element (r, c) at index 4r + c. It acts
// on column vectors, so a translation sits in elements 3, 7 and 11. A
// default-constructed matrix is all zeros.
struct Mat4d
{
    double m[16] = {};

    static Mat4d identity()
    {
        Mat4d i;
        i.m[0] = i.m[5] = i.m[10] = i.m[15] = 1.0;
        return i;
    }

    double& at(int r, int c) { return m[4 * r + c]; }
    double at(int r, int c) const { return m[4 * r + c]; }
};

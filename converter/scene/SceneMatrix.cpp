#include "scene/SceneMatrix.h"

#include <Eigen/Core>
#include <Eigen/LU>

#include <cmath>
#include <cstring>

namespace SceneMatrix {

void identity(float* m)
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void copy(const float* from, float* to)
{
    std::memmove(to, from, 16 * sizeof(float));
}

void multiply(const float* a, const float* b, float* out)
{
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[4 * k + row] * b[4 * c + k];
            r[4 * c + row] = sum;
        }
    copy(r, out);
}

void invert(const float* m, float* out)
{
    const Eigen::Map<const Eigen::Matrix4f> in(m);
    const Eigen::Matrix4f inv = in.inverse();
    Eigen::Map<Eigen::Matrix4f> result(out);
    result = inv;
}

bool near(const float* a, const float* b, float tol)
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(a[i] - b[i]) > tol) return false;
    return true;
}

void translate_rotate_scale(const trimesh::Vec<3, float>& p, const trimesh::Vec<4, float>& q,
                            const trimesh::Vec<3, float>& s, float* out)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float r[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)},
    };
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) out[4 * c + row] = r[row][c] * s[c];
        out[4 * c + 3] = 0.0f;
    }
    out[12] = p[0];
    out[13] = p[1];
    out[14] = p[2];
    out[15] = 1.0f;
}

void translation(const trimesh::Vec<3, float>& t, float* out)
{
    identity(out);
    out[12] = t[0];
    out[13] = t[1];
    out[14] = t[2];
}

void diagonal(const trimesh::Vec<3, float>& d, float* out)
{
    identity(out);
    out[0] = d[0];
    out[5] = d[1];
    out[10] = d[2];
}

trimesh::Vec<4, float> quat_multiply(const trimesh::Vec<4, float>& a, const trimesh::Vec<4, float>& b)
{
    const float ax = a[0], ay = a[1], az = a[2], aw = a[3];
    const float bx = b[0], by = b[1], bz = b[2], bw = b[3];
    return trimesh::Vec<4, float>(aw * bx + ax * bw + ay * bz - az * by,
                                  aw * by - ax * bz + ay * bw + az * bx,
                                  aw * bz + ax * by - ay * bx + az * bw,
                                  aw * bw - ax * bx - ay * by - az * bz);
}

trimesh::Vec<4, float> quat_axis_angle(float ax, float ay, float az, float deg)
{
    const float h = deg * 3.1415927f / 180.0f * 0.5f;
    const float s = std::sin(h);
    return trimesh::Vec<4, float>(ax * s, ay * s, az * s, std::cos(h));
}

} // namespace SceneMatrix

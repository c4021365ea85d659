#pragma once
// Small triangle-mesh container: vectors, boxes and the mesh with its
// per-vertex lists, in the shape the mesh readers, writers and the scene use.
// Vertex colours hold four floats (r, g, b, a); texture coordinates (u, v)
// follow the colour list.

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace trimesh {

template <std::size_t D, class T = float>
class Vec {
public:
    Vec() : v{} {}
    template <class... Args, class = std::enable_if_t<sizeof...(Args) == D && (D > 1)>>
    Vec(Args... args) : v{static_cast<T>(args)...} {}
    explicit Vec(const T* p) { std::copy(p, p + D, v); }

    static constexpr std::size_t size() { return D; }
    T& operator[](std::size_t i) { return v[i]; }
    const T& operator[](std::size_t i) const { return v[i]; }
    T* begin() { return v; }
    T* end() { return v + D; }
    const T* begin() const { return v; }
    const T* end() const { return v + D; }

    Vec& operator+=(const Vec& o) { for (std::size_t i = 0; i < D; ++i) v[i] += o.v[i]; return *this; }
    Vec& operator-=(const Vec& o) { for (std::size_t i = 0; i < D; ++i) v[i] -= o.v[i]; return *this; }
    Vec& operator*=(T s) { for (std::size_t i = 0; i < D; ++i) v[i] *= s; return *this; }
    Vec& operator/=(T s) { for (std::size_t i = 0; i < D; ++i) v[i] /= s; return *this; }
    friend Vec operator+(Vec a, const Vec& b) { return a += b; }
    friend Vec operator-(Vec a, const Vec& b) { return a -= b; }
    friend Vec operator*(Vec a, T s) { return a *= s; }
    friend Vec operator*(T s, Vec a) { return a *= s; }
    friend Vec operator/(Vec a, T s) { return a /= s; }
    Vec operator-() const { Vec r; for (std::size_t i = 0; i < D; ++i) r.v[i] = -v[i]; return r; }
    friend bool operator==(const Vec& a, const Vec& b) { return std::equal(a.v, a.v + D, b.v); }
    friend bool operator!=(const Vec& a, const Vec& b) { return !(a == b); }

private:
    T v[D];
};

template <std::size_t D, class T>
inline T dot(const Vec<D, T>& a, const Vec<D, T>& b)
{
    T sum = T();
    for (std::size_t i = 0; i < D; ++i) sum += a[i] * b[i];
    return sum;
}

template <class T>
inline Vec<3, T> cross(const Vec<3, T>& a, const Vec<3, T>& b)
{
    return Vec<3, T>(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

template <std::size_t D, class T>
inline T len2(const Vec<D, T>& a) { return dot(a, a); }

template <std::size_t D, class T>
inline T len(const Vec<D, T>& a) { return std::sqrt(len2(a)); }

template <std::size_t D, class T>
inline T dist2(const Vec<D, T>& a, const Vec<D, T>& b) { return len2(a - b); }

template <std::size_t D, class T>
inline T dist(const Vec<D, T>& a, const Vec<D, T>& b) { return len(a - b); }

// Scales to unit length; a zero vector stays zero.
template <std::size_t D, class T>
inline Vec<D, T>& normalize(Vec<D, T>& a)
{
    const T l = len(a);
    if (l > T(0)) a /= l;
    return a;
}

using vec2 = Vec<2, float>;
using vec3 = Vec<3, float>;
using vec4 = Vec<4, float>;
using vec = vec3;
using point = vec3;
using ivec3 = Vec<3, int>;

// Axis-aligned box. Growing an invalid box by a point makes it that point;
// uniting an invalid box with another box copies the other box whole.
template <std::size_t D, class T = float>
class Box {
public:
    Vec<D, T> min, max;
    bool valid = false;

    void clear() { min = max = Vec<D, T>(); valid = false; }

    Box& operator+=(const Vec<D, T>& p)
    {
        if (!valid) {
            min = max = p;
            valid = true;
            return *this;
        }
        for (std::size_t i = 0; i < D; ++i) {
            if (p[i] < min[i]) min[i] = p[i];
            if (p[i] > max[i]) max[i] = p[i];
        }
        return *this;
    }

    // The other box's validity is not consulted when this box is valid.
    Box& operator+=(const Box& b)
    {
        if (!valid) {
            *this = b;
            return *this;
        }
        for (std::size_t i = 0; i < D; ++i) {
            if (b.min[i] < min[i]) min[i] = b.min[i];
            if (b.max[i] > max[i]) max[i] = b.max[i];
        }
        return *this;
    }

    Vec<D, T> center() const { return (min + max) * T(0.5); }
    Vec<D, T> size() const { return max - min; }
};

class TriMesh {
public:
    using Face = ivec3;
    using BBox = Box<3, float>;
    using Color = vec4;

    // Strips in memory carry their length before each strip; files carry
    // each strip followed by -1.
    enum TstripRep { TSTRIP_LENGTH, TSTRIP_TERM };

    std::vector<point> vertices;
    std::vector<Face> faces;
    std::vector<int> tstrips;
    std::vector<int> grid;  // vertex index per cell, negative when empty
    int grid_width = -1, grid_height = -1;
    std::vector<Color> colors;
    std::vector<vec2> texcoords;
    std::vector<float> confidences;
    std::vector<vec> normals;
    BBox bbox;

    // Area-weighted vertex normals: every face adds its unnormalised normal
    // (twice its area) to its corners. Vertices on no face keep (0, 0, 0).
    void need_normals()
    {
        if (!normals.empty() && normals.size() == vertices.size()) return;
        normals.assign(vertices.size(), vec());
        const std::vector<Face> tris = faces.empty() ? faces_from_strips_or_grid() : faces;
        const int nv = int(vertices.size());
        for (const Face& f : tris) {
            if (!index_ok(f[0], nv) || !index_ok(f[1], nv) || !index_ok(f[2], nv)) continue;
            const vec n = cross(vertices[f[1]] - vertices[f[0]], vertices[f[2]] - vertices[f[0]]);
            for (int k = 0; k < 3; ++k) normals[f[k]] += n;
        }
        for (vec& n : normals) normalize(n);
    }

    // Turns the length-prefixed strips into faces with alternating winding,
    // dropping the degenerate triangles that join strips; the strips are
    // cleared.
    void unpack_tstrips()
    {
        append_strip_faces(tstrips, faces);
        tstrips.clear();
    }

    // Splits every 2 x 2 block of grid cells into two triangles along its
    // shorter diagonal; a block with one empty cell gives one triangle.
    void triangulate_grid()
    {
        append_grid_faces(faces);
    }

    void convert_strips(TstripRep rep)
    {
        std::vector<int> out;
        out.reserve(tstrips.size() + 1);
        if (rep == TSTRIP_TERM) {
            for (std::size_t i = 0; i < tstrips.size();) {
                const int n = std::max(0, tstrips[i++]);
                for (int k = 0; k < n && i < tstrips.size(); ++k) out.push_back(tstrips[i++]);
                out.push_back(-1);
            }
        } else {
            std::size_t start = 0;
            out.push_back(0);
            for (int v : tstrips) {
                if (v < 0) {
                    out[start] = int(out.size() - start - 1);
                    start = out.size();
                    out.push_back(0);
                } else {
                    out.push_back(v);
                }
            }
            if (out.size() == start + 1) out.pop_back();
            else out[start] = int(out.size() - start - 1);
        }
        tstrips.swap(out);
    }

    // Reading and writing by path; the format comes from the name and content.
    static TriMesh* read(const char* filename);
    static bool read_helper(const char* filename, TriMesh* mesh);
    bool write(const char* filename);

    // Messages of the mesh library: errors always print, diagnostics only
    // while verbose. A hook, when set, receives the formatted text instead
    // of standard error.
    using PrintHook = void (*)(const char*);
    static void set_verbose(int v) { verbose_ref() = v; }
    static void set_eprintf_hook(PrintHook hook) { eprintf_hook_ref() = hook; }
    static void set_dprintf_hook(PrintHook hook) { dprintf_hook_ref() = hook; }

    static void eprintf(const char* format, ...) __attribute__((format(printf, 1, 2)))
    {
        va_list ap;
        va_start(ap, format);
        print_to(eprintf_hook_ref(), format, ap);
        va_end(ap);
    }

    static void dprintf(const char* format, ...) __attribute__((format(printf, 1, 2)))
    {
        if (!verbose_ref()) return;
        va_list ap;
        va_start(ap, format);
        print_to(dprintf_hook_ref(), format, ap);
        va_end(ap);
    }

private:
    static bool index_ok(int i, int n) { return i >= 0 && i < n; }

    std::vector<Face> faces_from_strips_or_grid() const
    {
        std::vector<Face> out;
        if (!tstrips.empty()) append_strip_faces(tstrips, out);
        else append_grid_faces(out);
        return out;
    }

    static void append_strip_faces(const std::vector<int>& strips, std::vector<Face>& out)
    {
        for (std::size_t i = 0; i < strips.size();) {
            const std::size_t n = std::size_t(std::max(0, strips[i++]));
            const std::size_t end = std::min(strips.size(), i + n);
            for (std::size_t k = i + 2; k < end; ++k) {
                const int a = strips[k - 2], b = strips[k - 1], c = strips[k];
                if (a == b || b == c || a == c) continue;
                if ((k - i) % 2 == 0) out.emplace_back(a, b, c);
                else out.emplace_back(b, a, c);
            }
            i = end;
        }
    }

    void append_grid_faces(std::vector<Face>& out) const
    {
        if (grid_width <= 1 || grid_height <= 1) return;
        if (grid.size() < std::size_t(grid_width) * std::size_t(grid_height)) return;
        const int nv = int(vertices.size());
        auto cell = [&](int x, int y) {
            const int v = grid[std::size_t(y) * std::size_t(grid_width) + std::size_t(x)];
            return index_ok(v, nv) ? v : -1;
        };
        for (int y = 0; y < grid_height - 1; ++y) {
            for (int x = 0; x < grid_width - 1; ++x) {
                const int ll = cell(x, y), lr = cell(x + 1, y);
                const int ul = cell(x, y + 1), ur = cell(x + 1, y + 1);
                const int present = (ll >= 0) + (lr >= 0) + (ul >= 0) + (ur >= 0);
                if (present == 4) {
                    if (dist2(vertices[ll], vertices[ur]) <= dist2(vertices[lr], vertices[ul])) {
                        out.emplace_back(ll, lr, ur);
                        out.emplace_back(ll, ur, ul);
                    } else {
                        out.emplace_back(ll, lr, ul);
                        out.emplace_back(lr, ur, ul);
                    }
                } else if (present == 3) {
                    if (ll < 0) out.emplace_back(lr, ur, ul);
                    else if (lr < 0) out.emplace_back(ll, ur, ul);
                    else if (ul < 0) out.emplace_back(ll, lr, ur);
                    else out.emplace_back(ll, lr, ul);
                }
            }
        }
    }

    static int& verbose_ref() { static int v = 1; return v; }
    static PrintHook& eprintf_hook_ref() { static PrintHook h = nullptr; return h; }
    static PrintHook& dprintf_hook_ref() { static PrintHook h = nullptr; return h; }

    static void print_to(PrintHook hook, const char* format, va_list ap)
    {
        va_list copy;
        va_copy(copy, ap);
        const int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n < 0) return;
        std::string text(std::size_t(n) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, ap);
        text.resize(std::size_t(n));
        if (hook) {
            hook(text.c_str());
        } else {
            std::fputs(text.c_str(), stderr);
            std::fflush(stderr);
        }
    }
};

} // namespace trimesh

#pragma once

// Model files for the whole-process benchmarks: the benchmark torus and a
// finer copy of any STL (every triangle split into four per level), written
// as binary STL so that other slicers can read the very same triangles.

#include "../tests/support/MeshGenerators.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace BenchMeshes {

// 2 * 250 * 150 = 75,000 triangles, 110 mm across and 30 mm high.
inline MeshGenerators::TriangleList torus()
{
    return MeshGenerators::torus(40, 15, 250, 150, QVector3D(0, 0, 15));
}

// The torus sizes of the support benchmarks: about 100,000 triangles and,
// when "--large" is given (it is taken out of argv), about 1,000,000 too.
struct TorusSize
{
    const char* name;
    int n, m;
};

inline std::vector<TorusSize> supportTorusSizes(int& argc, char** argv)
{
    std::vector<TorusSize> sizes{{"100k", 250, 200}};
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--large") == 0) {
            for (int k = i; k + 1 < argc; ++k)
                argv[k] = argv[k + 1];
            --argc;
            sizes.push_back({"1M", 1000, 500});
            break;
        }
    return sizes;
}

inline bool writeStl(const QString& path, const MeshGenerators::TriangleList& t)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    char head[84] = {};
    qToLittleEndian(quint32(t.size() / 3), head + 80);
    f.write(head, sizeof head);
    std::vector<char> records(t.size() / 3 * 50);
    char* record = records.data();
    for (size_t i = 0; i + 2 < t.size(); i += 3, record += 50) {
        const QVector3D n = QVector3D::normal(t[i], t[i + 1], t[i + 2]);
        const float values[12] = {n.x(),        n.y(),        n.z(),        t[i].x(),     t[i].y(),     t[i].z(),
                                  t[i + 1].x(), t[i + 1].y(), t[i + 1].z(), t[i + 2].x(), t[i + 2].y(), t[i + 2].z()};
        for (int v = 0; v < 12; ++v)
            qToLittleEndian(values[v], record + 4 * v);
    }
    f.write(records.data(), qint64(records.size()));
    return f.commit();
}

// The triangles of a binary STL; empty when the file is not one.
inline MeshGenerators::TriangleList readStl(const QString& path)
{
    MeshGenerators::TriangleList out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray bytes = f.readAll();
    if (bytes.size() < 84)
        return out;
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 80);
    if (qint64(count) * 50 + 84 > bytes.size())
        return out;
    out.reserve(size_t(count) * 3);
    for (quint32 i = 0; i < count; ++i) {
        const char* v = bytes.constData() + 84 + 50 * qint64(i) + 12;
        for (int k = 0; k < 3; ++k)
            out.emplace_back(qFromLittleEndian<float>(v + 12 * k), qFromLittleEndian<float>(v + 12 * k + 4),
                             qFromLittleEndian<float>(v + 12 * k + 8));
    }
    return out;
}

// Each level splits every triangle at its edge midpoints into four; a
// midpoint is the same float whichever way round the edge is taken, so a
// closed mesh stays closed. Then scaled by `scale`, turned from y-up to z-up
// when asked, and stood on z = 0.
inline MeshGenerators::TriangleList refined(MeshGenerators::TriangleList t, int levels, float scale, bool yUp)
{
    for (int level = 0; level < levels; ++level) {
        MeshGenerators::TriangleList next;
        next.reserve(t.size() * 4);
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            const QVector3D a = t[i], b = t[i + 1], c = t[i + 2];
            const QVector3D ab = (a + b) / 2, bc = (b + c) / 2, ca = (c + a) / 2;
            next.insert(next.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
        }
        t.swap(next);
    }
    float lowest = 1e30f;
    for (QVector3D& p : t) {
        p *= scale;
        if (yUp)
            p = QVector3D(p.x(), -p.z(), p.y());
        lowest = std::min(lowest, p.z());
    }
    for (QVector3D& p : t)
        p.setZ(p.z() - lowest);
    return t;
}

} // namespace BenchMeshes

#pragma once

// Scanned meshes for engine tests and benchmarks: the assimp test models of
// Debian's assimp-testmodels package, read by the program's own loaders
// (those in formats the program does not read are first written as STL by
// assimp's command-line tool), finer copies made by splitting every
// triangle into four, and a generated closed pebble of scan-like size. Each
// is scaled so that its largest side has a given length, standing on z = 0
// around the plate's middle.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QVector3D>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "common/PatientWaits.h"
#include "core/ElementMesh.h"
#include "io/ObjMesh.h"
#include "io/STLMesh.h"
#include "support/MeshGenerators.h"

namespace ScannedMeshes {

using TriangleList = std::vector<QVector3D>;

struct Scan
{
    const char* name;
    // Below folder(); none for the generated pebble.
    const char* file;
    // How often every triangle is split into four after loading.
    int refinements;
    // Whether the file's own triangles close a solid (welded by equal
    // coordinates, every edge shared by two consistently oriented triangles).
    bool closed;
    // Whether the file is first written as STL by assimp's command-line
    // tool.
    bool converted = false;
};

inline QString folder()
{
    return QStringLiteral("/usr/share/assimp/models/");
}

// None of the shipped scans is closed as it stands: Wuson (STL and OBJ)
// has 412 open edges, the spider 72 open and 20 non-manifold ones, the
// 3ds Max export 16 non-manifold ones and the sphere a hole of 9 edges.
inline std::vector<Scan> scans()
{
    return {{"wuson", "STL/Wuson.stl", 0, false},
            {"wuson obj", "OBJ/WusonOBJ.obj", 0, false},
            {"spider", "STL/Spider_binary.stl", 0, false},
            {"3ds max export", "STL/3DSMaxExport.STL", 0, false},
            {"sphere with hole", "STL/sphereWithHole.stl", 0, false},
            {"wuson refined", "STL/Wuson.stl", 2, false},
            {"pebble", nullptr, 0, true}};
}

// Meshes of the package in formats the program does not read, of 20,000
// triangles and more once refined: the duck and the Ogre sample's creature
// are closed, the human figure is open at its eyes (80 open edges).
inline std::vector<Scan> convertedScans()
{
    return {{"duck refined", "Collada/duck.dae", 2, true, true},
            {"ogre thing refined", "Ogre/TheThing/Mesh.mesh.xml", 2, true, true},
            {"human", "Collada/human.zae", 0, false, true}};
}

// The scans the program reads itself first, in the order of scans().
inline std::vector<Scan> allScans()
{
    std::vector<Scan> all = scans();
    for (const Scan& s : convertedScans())
        all.push_back(s);
    return all;
}

// A closed lumpy ball of 19,800 triangles: a sphere whose radius varies
// with the direction, the same for every copy of a corner.
inline TriangleList pebble()
{
    TriangleList t = MeshGenerators::sphere(1.0f, 100, 100);
    for (QVector3D& p : t) {
        const float bump = 1.0f + 0.15f * std::sin(3.0f * p.x()) * std::sin(4.0f * p.y() + 1.0f) +
                           0.1f * std::cos(5.0f * p.z());
        p = QVector3D(p.x() * 1.3f, p.y(), p.z() * 0.8f) * bump;
    }
    return t;
}

inline TriangleList trianglesOf(ElementMesh& mesh)
{
    TriangleList t;
    QVector3D v[3];
    for (qint64 i = 0; i < mesh.triangleCount(); ++i)
        if (mesh.triangleVertices(i, v))
            t.insert(t.end(), {v[0], v[1], v[2]});
    return t;
}

// Every triangle split into four at its edge midpoints; a midpoint is the
// same float on both triangles of an edge, so a closed mesh stays closed.
inline TriangleList refined(const TriangleList& t)
{
    TriangleList out;
    out.reserve(t.size() * 4);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D &a = t[i], &b = t[i + 1], &c = t[i + 2];
        const QVector3D ab = (a + b) * 0.5f, bc = (b + c) * 0.5f, ca = (c + a) * 0.5f;
        out.insert(out.end(), {a, ab, ca, ab, b, bc, ca, bc, c, ab, bc, ca});
    }
    return out;
}

// Scaled so that the largest side measures size, centred on x = y = 0 and
// standing on z = 0.
inline void fit(TriangleList& t, float size)
{
    QVector3D lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (const QVector3D& p : t)
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    const QVector3D extent = hi - lo;
    const float largest = std::max({extent.x(), extent.y(), extent.z()});
    if (!(largest > 0.0f)) {
        t.clear();
        return;
    }
    const QVector3D base((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, lo.z());
    for (QVector3D& p : t)
        p = (p - base) * (size / largest);
}

// How a scan stands on the plate: as stored, or laid over by a quarter turn
// about the x or the y axis, so that other faces look down.
enum class Turn { none, quarterAboutX, quarterAboutY };

// Turns every corner; a rotation keeps the triangles' orientation.
inline void turn(TriangleList& t, Turn how)
{
    for (QVector3D& p : t) {
        if (how == Turn::quarterAboutX)
            p = QVector3D(p.x(), -p.z(), p.y());
        else if (how == Turn::quarterAboutY)
            p = QVector3D(p.z(), p.y(), -p.x());
    }
}

// The file (below folder()) written as binary STL by assimp's command-line
// tool into a folder of this process, once; empty when the tool is missing
// or fails.
inline QString asStl(const char* file)
{
    static QTemporaryDir converted;
    const QString source = folder() + QLatin1String(file);
    const QString target = converted.filePath(QString::fromLatin1(file).replace(QLatin1Char('/'), QLatin1Char('_')) +
                                              QStringLiteral(".stl"));
    if (QFile::exists(target))
        return target;
    if (!converted.isValid() || !QFile::exists(source) || QStandardPaths::findExecutable(QStringLiteral("assimp")).isEmpty())
        return {};
    QProcess tool;
    tool.start(QStringLiteral("assimp"), {QStringLiteral("export"), source, target, QStringLiteral("-fstlb")});
    if (!tool.waitForFinished(kPatientWaitMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        QFile::remove(target);
        return {};
    }
    return target;
}

// The scan's triangles scaled to size; empty when the file is missing or
// unreadable.
inline TriangleList load(const Scan& scan, float size, Turn how = Turn::none)
{
    if (!scan.file) {
        TriangleList t = pebble();
        turn(t, how);
        fit(t, size);
        return t;
    }
    const QString path = scan.converted ? asStl(scan.file) : folder() + QLatin1String(scan.file);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ElementMesh mesh;
    const bool obj = path.endsWith(QLatin1String(".obj"), Qt::CaseInsensitive);
    const int status = obj ? ObjMesh::readTriangles(file, &mesh, nullptr) : STLMesh::readTriangles(file, &mesh, nullptr);
    if (status < 0)
        return {};
    TriangleList t = trianglesOf(mesh);
    for (int i = 0; i < scan.refinements; ++i)
        t = refined(t);
    turn(t, how);
    fit(t, size);
    return t;
}

} // namespace ScannedMeshes

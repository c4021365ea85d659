/*
 * Builds the text of an ASCII STL box in memory and writes it to a file on request. The cube
 * functions pass three equal sides to the box functions, so all facets come from one place.
 */
#include "CubeStl.h"

#include <QFile>
#include <QString>
#include <QVector3D>

QByteArray cubeStl(float s)
{
    return boxStl(QVector3D(s, s, s));
}

QByteArray boxStl(const QVector3D& size)
{
    const float x = size.x(), y = size.y(), z = size.z();
    // Corners 0 to 3 go round the bottom, and 4 to 7 lie above them in the same order.
    const QVector3D p[8] = {{0, 0, 0}, {x, 0, 0}, {x, y, 0}, {0, y, 0}, {0, 0, z}, {x, 0, z}, {x, y, z}, {0, y, z}};
    // Each side runs counterclockwise seen from outside, so the computed normals point outward for
    // positive sizes.
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    QByteArray text = "solid cube\n";
    const auto facet = [&text](const QVector3D& a, const QVector3D& b, const QVector3D& c) {
        const QVector3D n = QVector3D::normal(a, b, c);
        text += QStringLiteral("facet normal %1 %2 %3\nouter loop\n").arg(n.x()).arg(n.y()).arg(n.z()).toLatin1();
        for (const QVector3D& v : {a, b, c})
            text += QStringLiteral("vertex %1 %2 %3\n").arg(v.x()).arg(v.y()).arg(v.z()).toLatin1();
        text += "endloop\nendfacet\n";
    };
    for (const auto& q : quads) {
        facet(p[q[0]], p[q[1]], p[q[2]]);
        facet(p[q[0]], p[q[2]], p[q[3]]);
    }
    return text + "endsolid cube\n";
}

bool writeCubeStl(const QString& path, float size)
{
    return writeBoxStl(path, QVector3D(size, size, size));
}

bool writeBoxStl(const QString& path, const QVector3D& size)
{
    QFile file(path);
    // The flush brings out errors of buffered writes while they can still be returned.
    return file.open(QIODevice::WriteOnly) && file.write(boxStl(size)) >= 0 && file.flush();
}

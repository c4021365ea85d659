#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>
#include <QVector3D>

#include <vector>

// Writes triangles (three corners each, in order) as an ASCII STL file, the
// normals from the winding; false when the file cannot be written.
inline bool writeAsciiStl(const QString& path, const std::vector<QVector3D>& t, const QString& name)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out << "solid " << name << '\n';
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const QVector3D n = QVector3D::normal(t[i], t[i + 1], t[i + 2]);
        out << "facet normal " << n.x() << ' ' << n.y() << ' ' << n.z() << "\nouter loop\n";
        for (size_t k = 0; k < 3; ++k)
            out << "vertex " << t[i + k].x() << ' ' << t[i + k].y() << ' ' << t[i + k].z() << '\n';
        out << "endloop\nendfacet\n";
    }
    out << "endsolid " << name << '\n';
    out.flush();
    return out.status() == QTextStream::Ok;
}

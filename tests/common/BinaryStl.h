#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>
#include <QVector3D>

#include <vector>

// Writes triangles (three corners each, in order) as a binary STL file, the
// normals from the winding, for the tests that open a model of their own;
// false when the file cannot be written.
inline bool writeBinaryStl(const QString& path, const std::vector<QVector3D>& triangles)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out.writeRawData(QByteArray(80, ' ').constData(), 80);
    out << quint32(triangles.size() / 3);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const QVector3D n = QVector3D::normal(triangles[i], triangles[i + 1], triangles[i + 2]);
        out << n.x() << n.y() << n.z();
        for (size_t k = 0; k < 3; ++k)
            out << triangles[i + k].x() << triangles[i + k].y() << triangles[i + k].z();
        out << quint16(0);
    }
    return out.status() == QDataStream::Ok;
}

#pragma once

#include <QByteArray>
#include <QString>
#include <QVector3D>

// An ASCII STL of an axis-aligned cube with the given edge, one corner at
// the origin: the known solid of the window tests that load a file.
QByteArray cubeStl(float size);

// Writes that cube to path; false when the file cannot be written.
bool writeCubeStl(const QString& path, float size);

// The same for a box of the given sizes.
QByteArray boxStl(const QVector3D& size);
bool writeBoxStl(const QString& path, const QVector3D& size);

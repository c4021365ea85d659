#pragma once

#include <QByteArray>
#include <QString>

// An ASCII STL of an axis-aligned cube with the given edge, one corner at
// the origin: the known solid of the window tests that load a file.
QByteArray cubeStl(float size);

// Writes that cube to path; false when the file cannot be written.
bool writeCubeStl(const QString& path, float size);

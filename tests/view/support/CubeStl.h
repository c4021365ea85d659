#pragma once

#include <QByteArray>

// An ASCII STL of an axis-aligned cube with the given edge, one corner at
// the origin: the known solid of the window tests that load a file.
QByteArray cubeStl(float size);

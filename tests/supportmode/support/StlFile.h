#pragma once

#include <QString>
#include <QVector3D>

#include <vector>

// Writes triangles (three corners each, in order) as a binary STL file, for
// the window tests that open a model of their own.
bool writeBinaryStl(const QString& path, const std::vector<QVector3D>& triangles);

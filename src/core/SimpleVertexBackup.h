#pragma once

#include <QVector>

// Undo record of one in-place mesh edit: per element the vertex indices (and,
// with numbering on, the initial numbers) of the triangles the edit removed,
// and the range of elements the edit added. Owns its lists.
struct SimpleVertexBackup
{
    QVector<QVector<int>*> vertexIndices;
    QVector<QVector<int>*> numbers;
    int firstAddedElement = -1;
    int elementCount = 0;

    SimpleVertexBackup() = default;
    ~SimpleVertexBackup();
    SimpleVertexBackup(const SimpleVertexBackup&) = delete;
    SimpleVertexBackup& operator=(const SimpleVertexBackup&) = delete;
};

// Destroys every record of an undo stack and empties it.
void clearBackupStack(QVector<SimpleVertexBackup*>* stack);

/*
 * Frees undo records together with the index and number lists they own.
 */
#include "core/SimpleVertexBackup.h"

SimpleVertexBackup::~SimpleVertexBackup()
{
    qDeleteAll(vertexIndices);
    qDeleteAll(numbers);
}

void clearBackupStack(QVector<SimpleVertexBackup*>* stack)
{
    qDeleteAll(*stack);
    stack->clear();
}

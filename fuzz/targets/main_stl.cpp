// A model file opened as STL, binary or ASCII (the first line decides).
#include "io/STLMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*STLMesh::getInstance(), QStringLiteral("stl"), data, size);
    return 0;
}

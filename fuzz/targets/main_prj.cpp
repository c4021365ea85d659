// A project file opened into the scene, its models and their supports.
#include "io/PrjMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*PrjMesh::getInstance(), QStringLiteral("volmirax"), data, size);
    return 0;
}

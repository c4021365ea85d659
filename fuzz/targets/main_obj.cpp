// A model file opened as OBJ.
#include "io/ObjMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*ObjMesh::getInstance(), QStringLiteral("obj"), data, size);
    return 0;
}

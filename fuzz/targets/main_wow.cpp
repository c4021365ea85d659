// A WOW file opened for preview, under both of its suffixes.
#include "formats/WowMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*WowMesh::getInstance(), QStringLiteral("wow"), data, size);
    ProgramFileReading::read(*WowMesh::getInstance(), QStringLiteral("fhd"), data, size);
    return 0;
}

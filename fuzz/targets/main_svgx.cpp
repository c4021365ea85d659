// An svgx vector slice file opened for preview.
#include "io/SvgxMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*SvgxMesh::getInstance(), QStringLiteral("svgx"), data, size);
    return 0;
}

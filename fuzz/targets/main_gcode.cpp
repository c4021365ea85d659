// A G-code file opened for preview, as a toolpath and as the picture designer's own file.
#include "io/GcodeMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*GcodeMesh::getInstance(), QStringLiteral("gcode"), data, size);
    ProgramFileReading::read(*GcodeMesh::getInstance(), QStringLiteral("gcodex"), data, size);
    return 0;
}

// A CWS archive opened for preview.
#include "formats/CWSMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*CWSMesh::getInstance(), QStringLiteral("cws"), data, size);
    return 0;
}

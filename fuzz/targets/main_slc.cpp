// An SLC contour file opened for preview.
#include "formats/SLCMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*SLCMesh::getInstance(), QStringLiteral("slc"), data, size);
    return 0;
}

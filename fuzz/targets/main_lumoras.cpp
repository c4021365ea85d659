// A Lumora file opened for preview.
#include "formats/LumorasMesh.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*LumorasMesh::getInstance(), QStringLiteral("lumoras"), data, size);
    return 0;
}

// A GOO file opened for preview, under both of its suffixes.
#include "formats/GooDlpFormat.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*GooDlpFormat::getInstance(), QStringLiteral("goo"), data, size);
    ProgramFileReading::read(*GooDlpFormat::getInstance(), QStringLiteral("prz"), data, size);
    return 0;
}

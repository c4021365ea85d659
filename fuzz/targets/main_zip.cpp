// A zip archive of layer pictures and G-code opened for preview.
#include "formats/ZipSlicerImage.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*ZipSlicerImage::getInstance(), QStringLiteral("zip"), data, size);
    return 0;
}

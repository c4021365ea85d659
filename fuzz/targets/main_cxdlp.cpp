// A CXDLP file opened for preview.
#include "formats/CxDlp.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*CxDlp::getInstance(), QStringLiteral("cxdlp"), data, size);
    return 0;
}

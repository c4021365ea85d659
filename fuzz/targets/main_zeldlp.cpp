// A file of the program's own slice-file family opened for preview, under a suffix of its grey generations and under that of its two-level one.
#include "formats/ZelDlp.h"
#include "program/ProgramFileReading.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProgramFileReading::read(*ZelDlp::getInstance(), QStringLiteral("vxr"), data, size);
    ProgramFileReading::read(*ZelDlp::getInstance(), QStringLiteral("zeldlp"), data, size);
    return 0;
}

// The Kestrano multi-area reader, as a conversion reads its input. Files
// older than version 2.4 take their printer, and so their layer codec, from
// the suffix: each input is read under the suffix of a qfsImg printer and
// under that of a qf0Img printer.
#include "driver/CreateInstance.h"
#include "formats/sliced_file_interface.h"
#include "support/SliceFileReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const readings[][2] = {{"qfsImg", "qfs"}, {"qf0Img", "qf0"}};
    for (const auto& reading : readings)
        if (std::shared_ptr<sliced_file_interface> reader = CreateInstance::newSlicedFile(reading[0]))
            SliceFileReading::readAll(*reader, data, size, reading[1]);
    return 0;
}

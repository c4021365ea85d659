// The lumoras reader, as a conversion reads its input.
#include "driver/CreateInstance.h"
#include "formats/sliced_file_interface.h"
#include "support/SliceFileReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (std::shared_ptr<sliced_file_interface> reader = CreateInstance::newSlicedFile("lumoras"))
        SliceFileReading::readAll(*reader, data, size, "lumoras");
    return 0;
}

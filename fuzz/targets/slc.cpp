// contourpack's SLC reading, through the export the main program calls: the
// input is the SLC file, the ".qdt" goes to the scratch folder.
#include "contourpack.h"
#include "support/ScratchFile.h"

#include <cstdio>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The export prints its arguments on every call.
    std::freopen("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ScratchFile::write("input.slc", data, size);
    if (!path.empty())
        SlcToData(path.c_str(), ScratchFile::folder().c_str(), "output", 8000, 50, 10, 0);
    return 0;
}

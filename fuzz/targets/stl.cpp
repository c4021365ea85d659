// The STL reader of the mesh file classes, over a memory stream.
#include "support/MeshFileReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MeshFileReading::readBySuffix("stl", data, size);
    return 0;
}

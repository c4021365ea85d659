// The PLY reader of the mesh file classes, over a memory stream.
#include "support/MeshFileReading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MeshFileReading::readBySuffix("ply", data, size);
    return 0;
}

// Reading a mesh file by path when its name tells nothing: the format is
// taken from the first bytes (PLY, 3DS, VVD, OFF, OBJ, RAY, SM).
#include "support/ScratchFile.h"
#include "trimesh/TriMesh.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ScratchFile::write("input.mesh", data, size);
    if (!path.empty())
        std::unique_ptr<trimesh::TriMesh>(trimesh::TriMesh::read(path.c_str()));
    return 0;
}

#include "support/MeshFileReading.h"

#include "driver/CreateInstance.h"
#include "formats/model_file_interface.h"
#include "trimesh/TriMesh.h"

#include <memory>
#include <vector>

void MeshFileReading::readBySuffix(const std::string& suffix, const uint8_t* data, size_t size)
{
    std::shared_ptr<model_file_interface> file = CreateInstance::newModelFile(suffix);
    // The stream reads from a copy, so the reader can never write into the
    // fuzzer's input.
    std::vector<uint8_t> buffer(data, data + size);
    if (!file || buffer.empty() || !file->open_filemem(buffer.data(), buffer.size(), "rb"))
        return;
    std::unique_ptr<trimesh::TriMesh> mesh(file->read());
    file->close_file();
}

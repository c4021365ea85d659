/*
 * Runs a reader over input bytes from opening to closing. readAll copies the bytes into a stream
 * and opens the reader on it, readOpened_ takes the reading steps in order, and the reader is then
 * closed whether those finish, stop early or throw a standard exception.
 */
#include "support/SliceFileReading.h"

#include "driver/RawPictures.h"
#include "formats/sliced_file_interface.h"

#include <exception>
#include <memory>
#include <sstream>
#include <vector>

void SliceFileReading::readAll(sliced_file_interface& reader, const uint8_t* data, size_t size,
                               const std::string& suffix)
{
    auto stream = std::make_shared<std::stringstream>(std::string(reinterpret_cast<const char*>(data), size));
    if (!reader.set_filemem(stream, suffix, 0))
        return;
    try {
        readOpened_(reader);
    } catch (const std::exception&) {
        // The conversion catches these too and ends with its failure status.
    }
    (void)reader.close_file(); // a reader has nothing left to report
}

void SliceFileReading::readOpened_(sliced_file_interface& reader)
{
    if (!reader.read_file_header() || !reader.read_preview_image() || !reader.read_sliced_paras() ||
        !reader.read_layers_paras())
        return;
    reader.get_machine_jsonstr();
    reader.get_sliced_paras_jsonstr();
    reader.get_print_info();
    reader.get_layers_paras_jsonstr();

    std::vector<unsigned char> raw;
    // A null preview is skipped; it does not stop the layers.
    if (std::shared_ptr<PrevImage> preview = reader.get_preview_image_buffer(1)) {
        PrevImage::Property description;
        (void)RawPictures::decodePreview(*preview, raw, description); // the layers are read either way
    }
    const int count = reader.get_layers_count();
    for (int i = 0; i < count; ++i) {
        // One buffer serves the preview and the layers, and the first layer that is missing or
        // does not decode ends the loop.
        std::shared_ptr<SlicedImage> layer = reader.get_layer_image_buffer(i);
        if (!layer || !RawPictures::decodeLayer(*layer, layer->property, raw))
            return;
    }
}

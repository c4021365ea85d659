#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "formats/PrevImage.h"
#include "formats/SlicedImage.h"
#include "formats/generate_imageinfo.h"
#include "formats/generate_slicedmodel_info.h"
#include "formats/generate_softwareinfo.h"

struct MachineLayersPara;

// One slice-file format: a reader (opened with mode 0) or a writer (any other
// mode). Parameters cross between a reader and a writer as JSON texts, images
// as codec objects.
//
// Calls on an object without an open stream do nothing. Operations that
// return int give 1 on success and 0 on failure: a read fails when the file
// is foreign, of an unknown version, truncated, or holds counts and sizes it
// cannot hold; a write fails when the output stream failed or a parameter
// text cannot be read. close_file of a writer reports whether everything
// written reached the stream.
class sliced_file_interface
{
public:
    virtual ~sliced_file_interface();

    [[nodiscard]] virtual int open_file(const std::string& path, int mode) = 0;
    [[nodiscard]] virtual int set_filemem(std::shared_ptr<std::stringstream> stream, const std::string& suffix,
                            int mode) = 0;
    std::string get_filepath() const { return filepath_; }

    virtual generate_imageinfo get_layerimage_info(const std::string& machineJson) = 0;
    virtual generate_imageinfo get_previmage_info(const std::string& machineJson) = 0;
    virtual SlicedImageProperty get_slicedimage_property() const = 0;
    virtual std::string get_print_info() = 0;

    [[nodiscard]] virtual int read_file_header() = 0;
    [[nodiscard]] virtual int read_preview_image() = 0;
    [[nodiscard]] virtual int read_sliced_paras() = 0;
    [[nodiscard]] virtual int read_layers_paras() = 0;

    virtual std::string get_machine_jsonstr() = 0;
    virtual std::string get_sliced_paras_jsonstr() = 0;
    virtual std::string get_layers_paras_jsonstr() = 0;
    virtual generate_softwareinfo get_software_info() = 0;
    virtual generate_slicedmodel_info get_slicedmodel_info() = 0;
    virtual std::shared_ptr<PrevImage> get_preview_image_buffer(int pixelOrder) = 0;
    // Empty when the index is out of range or nothing is open for reading.
    virtual std::shared_ptr<SlicedImage> get_layer_image_buffer(int index) = 0;
    virtual int get_layers_count() const = 0;

    [[nodiscard]] virtual int set_machine_resin_paras(const std::string& machineJson,
                                                      const std::string& resinJson) = 0;
    [[nodiscard]] virtual int set_preview_image_buffer(std::shared_ptr<PrevImage> preview) = 0;
    [[nodiscard]] virtual int set_layers_paras(const std::string& layersJson) = 0;
    [[nodiscard]] virtual int set_print_info(const std::string& printJson) = 0;
    [[nodiscard]] virtual int set_software_info(const generate_softwareinfo& info) = 0;
    [[nodiscard]] virtual int set_slicedmodel_info(const generate_slicedmodel_info& info) = 0;

    [[nodiscard]] virtual int write_file_header() = 0;
    [[nodiscard]] virtual int write_preview_image() = 0;
    [[nodiscard]] virtual int write_layers_paras() = 0;
    // Layers are written in index order; an image whose size differs from
    // the writer's layer size is refused.
    [[nodiscard]] virtual int write_layer_image(std::shared_ptr<SlicedImage> image, int index) = 0;
    [[nodiscard]] virtual int write_tails() = 0;
    [[nodiscard]] virtual int close_file() = 0;

    // Why the last operation that gave 0 failed, when it knows; else empty.
    const std::string& get_last_error() const { return last_error_; }

protected:
    // Lays a parameter text over the record. A text that cannot be read is
    // refused as a whole: the record stays as it was, and the reason, which
    // names the text and its member, becomes the last error.
    template <typename Record>
    [[nodiscard]] bool take_text_(Record& record, const std::string& text)
    {
        const auto result = record.fromJsonString(text);
        if (result.first == 0)
            return true;
        last_error_ = std::string("the ") + Record::textName + " cannot be read: " + result.second;
        return false;
    }

    // take_text_ for the layer-parameters text, which also refuses a layer
    // count no file holds.
    [[nodiscard]] bool take_layers_text_(MachineLayersPara& record, const std::string& text);

    // Keeps why an operation fails and gives its failure result.
    int refuse_(const std::string& reason)
    {
        last_error_ = reason;
        return 0;
    }

    std::string filepath_;
    std::string last_error_;
};

/*
 * Holds the records of one slice file in memory, between a stream on one side and JSON texts and
 * images on the other. The read methods fill the members that the get methods convert, and the set
 * methods fill the same members for the write methods. Layer images are not kept: they pass
 * straight between the stream and the caller, and only their offsets, sizes and lit counts stay
 * here.
 */
#pragma once
// Reader and writer of the lumora slice file (little-endian, sections found
// through the head's offsets, one run-length block per layer and level).

#include "driver/DynamicCreate.h"
#include "formats/LumoraRecords.h"
#include "formats/LumoraFileCommon.h"

#include <memory>
#include <string>
#include <vector>

class lumora_file_base : public LumoraFileCommon<true>, public DynamicCreate<lumora_file_base> {
public:
    lumora_file_base();
    ~lumora_file_base() override;

    SlicedImageProperty get_slicedimage_property() const override;
    std::string get_print_info() override;

    int read_file_header() override;
    int read_preview_image() override;
    int read_sliced_paras() override;
    int read_layers_paras() override;

    std::string get_machine_jsonstr() override;
    std::string get_sliced_paras_jsonstr() override;
    std::string get_layers_paras_jsonstr() override;
    std::shared_ptr<PrevImage> get_preview_image_buffer(int pixelOrder) override;
    std::shared_ptr<SlicedImage> get_layer_image_buffer(int index) override;
    int get_layers_count() const override;

    int set_machine_resin_paras(const std::string& machineJson, const std::string& resinJson) override;
    int set_preview_image_buffer(std::shared_ptr<PrevImage> preview) override;
    int set_layers_paras(const std::string& layersJson) override;
    int set_print_info(const std::string& printJson) override;

    int write_file_header() override;
    int write_preview_image() override;
    int write_layers_paras() override;
    int write_layer_image(std::shared_ptr<SlicedImage> image, int index) override;
    int write_tails() override;

private:
    int levels_() const;
    void reset_tables_();
    bool read_preview_(LumoraPreviewHead& preview, uint32_t offset);
    void write_preview_(LumoraPreviewHead& preview, uint32_t offset);

    LumoraFileHead head_;
    LumoraPreviewHead preview1_, preview2_;
    // Indexed by level, then by layer. All levels have the same number of layers; the outer vector
    // is empty before a head is accepted or layers are set.
    std::vector<std::vector<LumoraLayersDef::LayerHeader>> tables_;
    LumoraPrintParas paras_;
};

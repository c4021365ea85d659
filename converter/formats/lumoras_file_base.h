#pragma once
// Reader and writer of the lumoras slice file (big-endian, sections one
// after the other, one bit-packed run-length image per layer).

#include "driver/DynamicCreate.h"
#include "formats/LumorasRecords.h"
#include "formats/LumoraFileCommon.h"

#include <memory>
#include <string>
#include <vector>

class lumoras_file_base : public LumoraFileCommon<false>, public DynamicCreate<lumoras_file_base> {
public:
    lumoras_file_base();
    ~lumoras_file_base() override;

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
    void write_head_();
    uint32_t estimate_print_time_() const;

    std::vector<unsigned char> tag_;
    LumorasFileHead head_;
    uint32_t print_time_ = 0;  // not stored in the file
    uint32_t res_x_ = 0, res_y_ = 0, anti_count_ = 0;
    float cost_ = 0;  // not stored in the file either
    uint32_t preview_offset_ = 0, preview_end_ = 0;
    LumorasPreviewHead preview_;
    uint32_t preview_data_offset_ = 0, preview_data_size_ = 0;
    std::vector<unsigned char> preview_pixels_;
    std::vector<LumorasLayersDef::LayerHeader> records_;
};

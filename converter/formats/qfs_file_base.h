#pragma once

#include <memory>
#include <string>
#include <vector>

#include "driver/DynamicCreate.h"
#include "formats/QfsArea.h"
#include "formats/QfsHeader.h"
#include "formats/QfsLayersDef.h"
#include "formats/QfsLayersExtraParas.h"
#include "formats/QfsMachine.h"
#include "formats/SlicedFileStreams.h"

struct MachineLcd;
struct MachineLayersPara;
struct ResinPara;

// Reader and writer of the Kestrano multi-area slice file in its versions
// 2.0, 2.3, 2.4 and 2.5. The version of a written file is the printer's.
class qfs_file_base : public SlicedFileStreams, public DynamicCreate<qfs_file_base>
{
public:
    qfs_file_base();
    ~qfs_file_base() override;

    generate_imageinfo get_layerimage_info(const std::string& machineJson) override;
    generate_imageinfo get_previmage_info(const std::string& machineJson) override;
    SlicedImageProperty get_slicedimage_property() const override;
    std::string get_print_info() override;

    int read_file_header() override;
    int read_preview_image() override;
    int read_sliced_paras() override;
    int read_layers_paras() override;

    std::string get_machine_jsonstr() override;
    std::string get_sliced_paras_jsonstr() override;
    std::string get_layers_paras_jsonstr() override;
    generate_softwareinfo get_software_info() override { return software_; }
    generate_slicedmodel_info get_slicedmodel_info() override { return model_; }
    std::shared_ptr<PrevImage> get_preview_image_buffer(int pixelOrder) override;
    std::shared_ptr<SlicedImage> get_layer_image_buffer(int index) override;
    int get_layers_count() const override;

    int set_machine_resin_paras(const std::string& machineJson, const std::string& resinJson) override;
    int set_preview_image_buffer(std::shared_ptr<PrevImage> preview) override;
    int set_layers_paras(const std::string& layersJson) override;
    int set_print_info(const std::string& printJson) override;
    int set_software_info(const generate_softwareinfo& info) override;
    int set_slicedmodel_info(const generate_slicedmodel_info& info) override;

    int write_file_header() override;
    int write_preview_image() override;
    int write_layers_paras() override;
    int write_layer_image(std::shared_ptr<SlicedImage> image, int index) override;
    int write_tails() override;

    // The class-name digits of a version word ("20", "23", ...): the major
    // number 0 or 1 counts as 2, and up to major 2 a minor 0 or 1 as 0.
    static std::string versionDigits(uint32_t versionWord, uint32_t* major = nullptr,
                                     int32_t* minor = nullptr);
    // The 16 grey levels with which layer images are shown.
    static std::vector<unsigned char> colourLevels(uint32_t& antiCount, int32_t grayLevel);

private:
    bool hasSection_(QfsArea::Area area) const;
    bool createVersion_(uint32_t versionWord);
    void setMachine_();
    void setAreas_();
    void writeSoftware_();
    void writeModel_();
    void readSoftwareAndModel_();
    void completeVolumeAndCost_();
    void estimatePrintTime_();

    uint32_t major_ = 0;
    int32_t minor_ = 0;
    std::shared_ptr<QfsArea> area_;
    std::shared_ptr<QfsHeader> header_;

    char prev_mark_[12] = {};
    uint32_t prev_length_ = 0;
    uint32_t prev_width_ = 0;
    uint32_t prev_separator_ = 0;
    uint32_t prev_height_ = 0;
    std::vector<uint16_t> prev_pixels_;

    QfsLayersDef layers_def_;
    uint32_t coltab_flag_ = 0;
    uint32_t coltab_count_ = 0;
    std::vector<unsigned char> coltab_levels_;
    QfsLayersExtraParas extra_;
    QfsMachine machine_;

    std::shared_ptr<MachineLcd> machine_row_;
    std::shared_ptr<ResinPara> resin_;
    std::shared_ptr<MachineLayersPara> layers_para_;
    generate_softwareinfo software_;
    generate_slicedmodel_info model_;

    // The HEADER cost is a price per ml until a print summary gives a total.
    float price_per_ml_ = 0;
    bool cost_is_total_ = false;
};

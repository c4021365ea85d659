#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/DynamicCreate.h"
#include "formats/ByteRecord.h"
#include "formats/file_istream.h"
#include "formats/file_ostream.h"
#include "formats/SlicedFileStreams.h"

struct MachineLcd;
struct MachineLayersPara;
struct ResinPara;

// Layer image class of the firm suffixes a gf object may be opened under.
extern const std::map<std::string, std::string> g_filesuffix_keyimg_map;

// Reader and writer of the gf intermediate slice file exchanged with the main
// program. Records are held in their file layout; head N below is the field
// at byte offset N of the 216-byte head.
class vexil_gf_file : public SlicedFileStreams, public DynamicCreate<vexil_gf_file>
{
public:
    using Head = ByteRecord<216>;
    using ExtHead = ByteRecord<84>;
    using PreviewHead = ByteRecord<32>;
    using DatHead = ByteRecord<36>;
    using LayerHead = ByteRecord<84>;

    vexil_gf_file();
    ~vexil_gf_file() override;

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
    generate_softwareinfo get_software_info() override;
    generate_slicedmodel_info get_slicedmodel_info() override;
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

private:
    const MachineLcd& sourceRow_() const;
    void writeMultiStage_();
    void layOutFile_();
    void completeVolume_();
    void estimatePrintTime_();

    Head head_;
    ExtHead ext_;
    PreviewHead preview_;
    std::vector<unsigned char> preview_pixels_;
    std::vector<LayerHead> layer_records_;
    std::vector<DatHead> layer_table_;
    std::shared_ptr<MachineLcd> machine_;
    std::shared_ptr<ResinPara> resin_;
    std::shared_ptr<MachineLayersPara> layers_para_;
    uint32_t machine_name_offset_ = 0;
    uint32_t machine_name_length_ = 0;
    std::vector<unsigned char> machine_name_;

};

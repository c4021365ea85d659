#pragma once
// What the lumora and lumoras file objects share: their streams, the file
// suffix, the printer, resin and layer records in use, and the operations
// that do not depend on the layout.

#include "driver/MachineLayersPara.h"
#include "driver/MachineLcd.h"
#include "driver/ResinPara.h"
#include "driver/SoftwareRecords.h"
#include "formats/LumoraDefaults.h"
#include "formats/LumoraStreams.h"
#include "formats/sliced_file_interface.h"

#include <memory>
#include <string>
#include <vector>

template <bool LittleEndian>
class LumoraFileCommon : public sliced_file_interface {
public:
    int open_file(const std::string& path, int mode) override
    {
        filepath_ = path;
        suffix_ = LumoraDefaults::suffix_of(path);
        return streams_.open(path, mode);
    }

    int set_filemem(std::shared_ptr<std::stringstream> stream, const std::string& suffix, int mode) override
    {
        suffix_ = suffix;
        return streams_.attach(stream, mode);
    }

    int close_file() override { return streams_.close(); }

    // The first printer row updated by the text; the object is not changed.
    // No codec is made for a printer the writer cannot read.
    generate_imageinfo get_layerimage_info(const std::string& machineJson) override
    {
        MachineLcd row = LumoraDefaults::machine();
        if (row.fromJsonString(machineJson).first != 0) return {};
        return {row.res_x, row.res_y, LumoraDefaults::line_bytes(row.res_x), layer_class_};
    }

    generate_imageinfo get_previmage_info(const std::string&) override { return {224, 168, 448, preview_class_}; }

    // The formats store no software or model record.
    generate_softwareinfo get_software_info() override { return getDefaultSoftwareInfo(); }
    generate_slicedmodel_info get_slicedmodel_info() override { return generate_slicedmodel_info(); }
    int set_software_info(const generate_softwareinfo&) override { return 1; }
    int set_slicedmodel_info(const generate_slicedmodel_info&) override { return 1; }

protected:
    LumoraFileCommon(const char* layer_class, const char* preview_class)
        : layer_class_(layer_class), preview_class_(preview_class)
    {
    }

    // Takes the first printer row and the basic resin, each updated by its
    // text, as the records in use; false when either text cannot be read.
    [[nodiscard]] bool take_machine_and_resin_(const std::string& machineJson, const std::string& resinJson)
    {
        machine_ = std::make_shared<MachineLcd>(LumoraDefaults::machine());
        resin_ = std::make_shared<ResinPara>(LumoraDefaults::resin());
        return take_text_(*machine_, machineJson) && take_text_(*resin_, resinJson);
    }


    // The layer height and exposure values, which both heads keep under the
    // same names.
    template <typename Head>
    static void take_exposures_(Head& head, const MachineSlicePara& s)
    {
        head.layer_height = s.zthick;
        head.exposure_time = s.exposure_time;
        head.bott_exposure_time = s.bott_time;
        head.off_time = s.off_time;
        head.bott_layers = s.bott_layers;
    }

    // The stored preview as a codec object of the format's preview class.
    std::shared_ptr<PrevImage> make_preview_(uint32_t width, uint32_t height, int pixel_order,
                                             const std::vector<unsigned char>& bytes) const
    {
        if (!PrevImage::acceptableSize(width, height)) return nullptr;
        auto preview = LumoraDefaults::new_preview_image(preview_class_);
        if (!preview) return nullptr;
        preview->property.width = int32_t(width);
        preview->property.height = int32_t(height);
        preview->property.line_bytes = LumoraDefaults::line_bytes(2 * int32_t(width));
        preview->property.pixel_order = pixel_order;
        preview->encoded = bytes;
        return preview;
    }

    LumoraStreams<LittleEndian> streams_;
    std::shared_ptr<MachineLcd> machine_;
    std::shared_ptr<ResinPara> resin_;
    std::shared_ptr<MachineLayersPara> layers_;
    std::string suffix_;
    const char* layer_class_;
    const char* preview_class_;
};

/*
 * Reads and writes a resin-print slice file whose sections are found through an address table; the
 * classes for that table and the header are picked by version. Reading goes from header to
 * preview, slice parameters and layer table, and the get_ methods turn the members filled on the
 * way into JSON or image buffers. Writing starts with set_machine_resin_paras, which creates
 * header_ and area_; set_layers_paras then lays out the addresses, write_layer_image adds layers
 * in index order, and write_tails completes the header and stores the tables. A missing stream is
 * no error in itself: the step then moves no bytes.
 */
#include "formats/qfs_file_base.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "driver/LumoraMachines.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "driver/ResinPara.h"
#include "driver/SoftwareRecords.h"
#include "formats/CalcTimePara.h"
#include "formats/FactoryCast.h"
#include "formats/FixedText.h"
#include "formats/LayerImageTools.h"
#include "formats/QfsAreaVersions.h"
#include "formats/QfsHeaderVersions.h"
#include "formats/SliceFileHelpers.h"

namespace {

constexpr uint32_t kPreviewSeparator = 120;
constexpr uint32_t kColourLevelCount = 16;

const MachineLcd& rowZero()
{
    return LumoraMachineMap.at(0);
}


// Pieces of a ", "-separated suffix list, white space removed.
std::vector<std::string> suffixPieces(const std::string& list)
{
    // One piece is open from the start and each comma opens the next, so back() is valid
    // throughout; ".aa, .bb" gives ".aa" and ".bb".
    std::vector<std::string> pieces(1);
    for (char c : list) {
        if (c == ',')
            pieces.emplace_back();
        else if (!std::isspace(static_cast<unsigned char>(c)))
            pieces.back() += c;
    }
    return pieces;
}

// Rounds down, so 0.5 gives 127. The negated comparison also sends NaN to 0, since converting NaN
// to an integer is undefined.
unsigned char colourByte(float component)
{
    const float scaled = component * 255;
    if (!(scaled > 0))
        return 0;
    return scaled >= 255 ? 255 : static_cast<unsigned char>(scaled);
}

// The header keeps this count as a float. Converting NaN or an out-of-range float to uint32_t is
// undefined, so such values end at 0 or at the maximum. The limit rounds to 2^32 as a float, which
// makes 4294967040 the largest value that reaches the cast.
uint32_t bottomLayerCount(float stored)
{
    if (!(stored > 0))
        return 0;
    return stored >= 4294967295.0f ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(stored);
}

MultiStatePara stageOf(const QfsLayersExtraParas::OneStepPara& step)
{
    return {step.height, step.up_speed, step.down_speed};
}

QfsLayersExtraParas::OneStepPara stepOf(const MultiStatePara& stage)
{
    return {stage.height, stage.up_speed, stage.down_speed};
}

}  // namespace

qfs_file_base::qfs_file_base() : software_(getDefaultSoftwareInfo()) {}

qfs_file_base::~qfs_file_base() = default;

// The major number is in bits 8 to 15, the minor in the low byte, so 0x0205 gives "25". Majors 0
// and 1 count as 2, and minors 0 and 1 become 0 while the stored major is at most 2: 0x0101 gives
// "20", but 0x0301 gives "31". Either output pointer may be null.
std::string qfs_file_base::versionDigits(uint32_t versionWord, uint32_t* majorOut, int32_t* minorOut)
{
    const uint32_t storedMajor = (versionWord >> 8) & 0xFF;
    uint32_t major = storedMajor;
    int32_t minor = static_cast<int32_t>(versionWord & 0xFF);
    if (major == 0 || major == 1)
        major = 2;
    if (storedMajor <= 2 && (minor == 0 || minor == 1))
        minor = 0;
    if (majorOut)
        *majorOut = major;
    if (minorOut)
        *minorOut = minor;
    return std::to_string(major) + std::to_string(minor);
}

// Gives 16 evenly spaced levels, with those outside 0 to 255 set to 255. An antiCount of 4 without
// a usable grayLevel gives 63, 127, 191 and 255, and the other twelve overflow to 255 as well.
std::vector<unsigned char> qfs_file_base::colourLevels(uint32_t& antiCount, int32_t grayLevel)
{
    if (antiCount == 0)
        antiCount = 1;
    int64_t start = 256 / antiCount;
    int64_t step = start;
    // A grayLevel within the table shifts the first level by its entry, and the span left up to
    // 256 is shared among antiCount - 1 steps. A single level is excluded because that divisor
    // would be zero.
    if (antiCount > 1 && grayLevel >= 1 && grayLevel <= int32_t(sizeof(grayScaleTable))) {
        start = 256 / antiCount + grayScaleTable[grayLevel - 1];
        step = (256 - start) / (antiCount - 1);
    }
    std::vector<unsigned char> levels;
    for (uint32_t k = 0; k < kColourLevelCount; ++k) {
        const int64_t value = start - 1 + int64_t(k) * step;
        levels.push_back(value > 255 || value < 0 ? 255 : static_cast<unsigned char>(value));
    }
    return levels;
}

// Decides which sections a version has, for reading and writing alike. In major 2 the colour table
// needs minor 3, the extra and machine sections minor 4, the software and model sections minor 5.
// Higher majors ask the area table itself and get false while there is none.
bool qfs_file_base::hasSection_(QfsArea::Area area) const
{
    if (major_ != 2)
        return major_ > 2 && area_ && area_->hasArea(area);
    switch (area) {
    case QfsArea::Coltab:
        return minor_ > 2;
    case QfsArea::ExtraPara:
    case QfsArea::Machine:
        return minor_ > 3;
    case QfsArea::Software:
    case QfsArea::Model:
        return minor_ > 4;
    default:
        return true;
    }
}

// The classes are created by name, for version 2.5 "QfsArea_25" and "QfsHeader_25". Both are kept
// or neither, so other methods can take a set header_ as proof that area_ is set too. major_ and
// minor_ hold the new numbers even after a failure.
bool qfs_file_base::createVersion_(uint32_t versionWord)
{
    const std::string digits = versionDigits(versionWord, &major_, &minor_);
    area_ = createAs<QfsArea>("QfsArea_" + digits);
    header_ = createAs<QfsHeader>("QfsHeader_" + digits);
    if (area_ && header_)
        return true;
    area_.reset();
    header_.reset();
    return false;
}





// Reading

int qfs_file_base::read_file_header()
{
    if (!in_)
        return 1;
    // The version word follows the 12-byte mark and is read ahead of the rest, since it decides
    // which classes read the file. The stream then goes back to 0 because the area table starts
    // with these same bytes.
    in_->seek(0);
    char mark[12];
    uint32_t versionWord = 0;
    in_->read(mark, sizeof mark).read(versionWord);
    if (in_->hit_end() || !createVersion_(versionWord))
        return failRead_();
    in_->seek(0);
    if (!area_->streamIn(*in_))
        return failRead_();
    in_->seek(area_->get_header_addr());
    // The resolution and level count come from the file and later size the layer images, so they
    // are checked as soon as the header is in.
    if (!header_->streamIn(*in_) ||
        !SlicedImage::acceptableLayerSize(header_->res_x, header_->res_y, header_->anti_count))
        return failRead_();
    return 1;
}

int qfs_file_base::read_preview_image()
{
    if (!in_)
        return 1;
    if (read_failed_ || !header_)
        return 0;
    in_->seek(area_->get_prev_addr());
    in_->read(prev_mark_, sizeof prev_mark_)
        .read(prev_length_)
        .read(prev_width_)
        .read(prev_separator_)
        .read(prev_height_);
    // The product is taken in 64 bits, as two 32-bit sizes can overflow 32. The size limits and
    // the remaining input are checked before the vectors are allocated, so a damaged header is
    // refused without asking for a huge buffer.
    const uint64_t pixels = uint64_t(prev_width_) * prev_height_;
    if (in_->hit_end() || !PrevImage::acceptableSize(prev_width_, prev_height_) ||
        !inputHolds_(in_->position(), 2 * pixels))
        return failRead_();
    std::vector<unsigned char> bytes(2 * pixels);
    in_->read(bytes.data(), bytes.size());
    prev_pixels_.resize(pixels);
    for (uint64_t i = 0; i < pixels; ++i)
        prev_pixels_[i] = static_cast<uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);

    if (hasSection_(QfsArea::Coltab)) {
        in_->seek(area_->get_layerimage_coltab_addr());
        in_->read(coltab_flag_).read(coltab_count_);
        // Level bytes are read only when the flag is 0. They are padded to a multiple of 4: a
        // count of 16 takes 16 bytes, a count of 17 takes 20.
        if (coltab_flag_ == 0) {
            const uint64_t padded = (uint64_t(coltab_count_) + 3) / 4 * 4;
            if (in_->hit_end() || !inputHolds_(in_->position(), padded))
                return failRead_();
            coltab_levels_.assign(padded, 0);
            in_->read(coltab_levels_.data(), padded);
        }
    }
    return in_->hit_end() ? failRead_() : 1;
}

int qfs_file_base::read_sliced_paras()
{
    if (!in_)
        return 1;
    if (read_failed_ || !header_)
        return 0;
    // A version without these sections still succeeds; get_machine_jsonstr then finds the printer
    // through the file suffix. This one test covers the extra section too, as major 2 gains both
    // at minor 4.
    if (!hasSection_(QfsArea::Machine))
        return 1;
    const uint32_t extraAddr = area_->get_layers_extraparas_addr();
    const uint32_t machineAddr = area_->get_machine_addr();
    in_->seek(extraAddr);
    if (!extra_.streamIn(*in_))
        return failRead_();
    in_->seek(machineAddr);
    if (!machine_.streamIn(*in_))
        return failRead_();
    // The file names its own layer codec: one the converter lacks makes the
    // layers unreadable.
    if (!createAs<SlicedImage>(fixedText(machine_.image_format, sizeof machine_.image_format)))
        return failRead_();
    return 1;
}

// Reads the fields in the order in which writeModel_ and writeSoftware_ store them, so a change
// here needs the same change there. The caller checks afterwards whether the input ran out.
void qfs_file_base::readSoftwareAndModel_()
{
    in_->seek(area_->get_model_addr());
    in_->read(model_.mark, sizeof model_.mark).read(model_.byte_size);
    for (float& v : model_.minbound)
        in_->read(v);
    for (float& v : model_.maxbound)
        in_->read(v);
    in_->read(model_.support_enabled).read(model_.support_density);

    in_->seek(area_->get_software_addr());
    in_->read(software_.mark, sizeof software_.mark)
        .read(software_.byte_size)
        .read(software_.version, sizeof software_.version)
        .read(software_.os, sizeof software_.os)
        .read(software_.opengl, sizeof software_.opengl);
}

int qfs_file_base::read_layers_paras()
{
    if (!in_)
        return 1;
    if (read_failed_ || !header_)
        return 0;
    in_->seek(area_->get_layerspara_addr());
    if (!layers_def_.streamIn(*in_))
        return failRead_();
    // The sum is taken in 64 bits, since in 32 it could wrap to a small number and pass. An image
    // that ends exactly at the end of the file is accepted. get_layer_image_buffer relies on this
    // check when it allocates image_length bytes.
    for (const QfsLayersDef::QfsLayersHeader& layer : layers_def_.layers)
        if (uint64_t(layer.image_addr) + layer.image_length > uint64_t(in_->size()))
            return failRead_();
    if (hasSection_(QfsArea::Model)) {
        readSoftwareAndModel_();
        if (in_->hit_end())
            return failRead_();
    }
    return 1;
}

// Besides returning JSON, this sets machine_row_, from which get_layer_image_buffer takes the
// codec name. When reading, it therefore has to run before layers are fetched. Each call builds
// the row afresh, and without a header the result is plain row zero.
std::string qfs_file_base::get_machine_jsonstr()
{
    machine_row_ = std::make_shared<MachineLcd>(rowZero());
    if (!header_)
        return machine_row_->toJsonString();
    if (!hasSection_(QfsArea::Machine)) {
        // The first row whose suffix list contains suffix_ wins; if no row matches, the copy of
        // row zero stays.
        for (int32_t i = 0; i < LumoraMachineMap.size(); ++i) {
            const MachineLcd& row = LumoraMachineMap.at(i);
            const auto pieces = suffixPieces(row.key_suffix);
            if (std::find(pieces.begin(), pieces.end(), suffix_) != pieces.end()) {
                *machine_row_ = row;
                break;
            }
        }
        // The layers carry the HEADER's size, whatever the row says.
        machine_row_->res_x = static_cast<int32_t>(header_->res_x);
        machine_row_->res_y = static_cast<int32_t>(header_->res_y);
        return machine_row_->toJsonString();
    }
    MachineLcd& row = *machine_row_;
    row.name = fixedText(machine_.machine_name, sizeof machine_.machine_name);
    row.key_suffix = suffix_;
    row.key_image_format = fixedText(machine_.image_format, sizeof machine_.image_format);
    row.res_x = static_cast<int32_t>(header_->res_x);
    row.res_y = static_cast<int32_t>(header_->res_y);
    row.xy_pixel = header_->xy_pixel;
    row.max_samples = static_cast<int32_t>(machine_.max_samples);
    row.property = machine_.property;
    row.print_xsize = machine_.print_xsize;
    row.print_ysize = machine_.print_ysize;
    row.print_zsize = machine_.print_zsize;
    row.max_file_version = machine_.max_file_version;
    // Turns bytes back into fractions, the reverse of colourByte; 127 becomes about 0.498.
    for (int c = 0; c < 3; ++c)
        row.prev_back_color[c] = machine_.back_color[c] / 255.0f;
    return row.toJsonString();
}

// Starts from a fresh resin made for row zero's name and lays the header's values over it, so
// whatever the file does not hold keeps the fresh resin's value.
std::string qfs_file_base::get_sliced_paras_jsonstr()
{
    resin_ = freshResin(rowZero().name);
    if (header_) {
        MachineSlicePara& slice = resin_->slicepara;
        slice.zthick = header_->zthick;
        slice.exposure_time = header_->exposure_time;
        slice.off_time = header_->off_time;
        slice.bott_time = header_->bott_time;
        slice.bott_layers = bottomLayerCount(header_->bott_layers);
        slice.zup_height = header_->zup_height;
        slice.zup_speed = header_->zup_speed;
        slice.zdown_speed = header_->zdown_speed;
        slice.anti_count = static_cast<int32_t>(header_->anti_count);
    }
    if (header_ && hasSection_(QfsArea::ExtraPara)) {
        MachineSliceExternPara& ext = resin_->slice_extpara;
        ext.transition_layercount = static_cast<int32_t>(header_->transition_layercount);
        ext.transition_type = static_cast<int32_t>(header_->transition_type);
        ext.multi_state_used = static_cast<int32_t>(header_->multi_state_used);
        // The target has room for exactly two stages. With any other stored count, or too few
        // steps actually read, the fresh resin's stages remain.
        if (extra_.bott_count == 2 && extra_.bott_steps.size() >= 2) {
            ext.multi_state_paras.bott_0 = stageOf(extra_.bott_steps[0]);
            ext.multi_state_paras.bott_1 = stageOf(extra_.bott_steps[1]);
        }
        if (extra_.normal_count == 2 && extra_.normal_steps.size() >= 2) {
            ext.multi_state_paras.normal_0 = stageOf(extra_.normal_steps[0]);
            ext.multi_state_paras.normal_1 = stageOf(extra_.normal_steps[1]);
        }
    }
    return resin_->toJsonString();
}

std::string qfs_file_base::get_print_info()
{
    MachinePrintInfo info;
    if (header_) {
        info.print_time = header_->print_time;
        info.volume = header_->volume;
        info.cost = header_->cost;
        info.currency = fixedText(header_->currency, sizeof header_->currency);
    }
    return info.toJsonString();
}

std::string qfs_file_base::get_layers_paras_jsonstr()
{
    layers_para_ = std::make_shared<MachineLayersPara>();
    layers_para_->count = static_cast<int32_t>(get_layers_count());
    float bottom = 0;
    // layer_minheight is the sum of the thicknesses below the layer: three layers of 0.05 start at
    // 0, 0.05 and 0.1.
    for (size_t i = 0; header_ && i < layers_def_.layers.size(); ++i) {
        const QfsLayersDef::QfsLayersHeader& layer = layers_def_.layers[i];
        MachineLayersPara::LayerPara row;
        row.layer_index = static_cast<int32_t>(i);
        row.zup_height = layer.zup_height;
        row.zup_speed = layer.zup_speed;
        row.exposure_time = layer.exposure_time;
        row.layer_thickness = layer.layer_thickness;
        row.layer_minheight = bottom;
        bottom += layer.layer_thickness;
        layers_para_->paras.push_back(row);
    }
    return layers_para_->toJsonString();
}

// Splits the stored words into bytes, low byte first, which is the order qfsPrevImg::Decoder
// expects on any host. pixelOrder is just recorded here; it takes effect when the returned image
// is decoded.
std::shared_ptr<PrevImage> qfs_file_base::get_preview_image_buffer(int pixelOrder)
{
    auto preview = createAs<PrevImage>("qfsPrevImg");
    if (!preview)
        return nullptr;
    preview->property.width = static_cast<int32_t>(prev_width_);
    preview->property.height = static_cast<int32_t>(prev_height_);
    preview->property.line_bytes = roundUpTo4(2 * int64_t(prev_width_));
    preview->property.pixel_order = pixelOrder;
    preview->encoded.resize(2 * prev_pixels_.size());
    for (size_t i = 0; i < prev_pixels_.size(); ++i) {
        preview->encoded[2 * i] = static_cast<unsigned char>(prev_pixels_[i] & 0xFF);
        preview->encoded[2 * i + 1] = static_cast<unsigned char>(prev_pixels_[i] >> 8);
    }
    return preview;
}

std::shared_ptr<SlicedImage> qfs_file_base::get_layer_image_buffer(int index)
{
    // machine_row_ is set by get_machine_jsonstr or set_machine_resin_paras; before either has
    // run, there is no codec name and the result is null.
    if (!machine_row_ || !header_)
        return nullptr;
    auto image = createAs<SlicedImage>(machine_row_->key_image_format);
    if (!image)
        return nullptr;
    image->layer_index = index;
    image->property.width = static_cast<int32_t>(header_->res_x);
    image->property.height = static_cast<int32_t>(header_->res_y);
    image->property.line_bytes = roundUpTo4(header_->res_x);
    image->property.anti_count = header_->anti_count == 0 ? 1 : static_cast<int32_t>(header_->anti_count);
    image->property.lit_count = 0;
    // The cast turns a negative index into a very large one, so a single comparison refuses both
    // ends.
    if (static_cast<uint32_t>(index) >= layers_def_.layers.size())
        return nullptr;
    const QfsLayersDef::QfsLayersHeader& layer = layers_def_.layers[size_t(index)];
    image->property.lit_count = static_cast<int32_t>(layer.lit_count);
    // The bytes are set to zero first, so without an input stream the image comes back as zeros of
    // the right length.
    image->encoded.assign(layer.image_length, 0);
    if (in_) {
        in_->seek(layer.image_addr);
        in_->read(image->encoded.data(), image->encoded.size());
    }
    return image;
}

int qfs_file_base::get_layers_count() const
{
    return header_ ? static_cast<int>(layers_def_.layers.size()) : 0;
}

SlicedImageProperty qfs_file_base::get_slicedimage_property() const
{
    SlicedImageProperty property;
    if (!header_)
        return property;
    property.width = static_cast<int32_t>(header_->res_x);
    property.height = static_cast<int32_t>(header_->res_y);
    property.line_bytes = roundUpTo4(header_->res_x);
    property.anti_count = static_cast<int32_t>(header_->anti_count);
    return property;
}

generate_imageinfo qfs_file_base::get_layerimage_info(const std::string& machineJson)
{
    MachineLcd row = rowZero();
    // No codec is made for a printer the writer cannot read.
    if (row.fromJsonString(machineJson).first != 0)
        return {};
    return {row.res_x, row.res_y, roundUpTo4(row.res_x), row.key_image_format};
}

// The preview's size is the format's, whatever the printer.
generate_imageinfo qfs_file_base::get_previmage_info(const std::string&)
{
    // 448 is the line size in bytes: 224 pixels of two bytes each.
    return {224, 168, 448, "qfsPrevImg"};
}

// Writing

int qfs_file_base::set_machine_resin_paras(const std::string& machineJson, const std::string& resinJson)
{
    // This has to be the first step of writing: createVersion_ makes header_ and area_ from the
    // printer's max_file_version, and the later set and write methods depend on them. Text that
    // cannot be taken, or a version without classes, marks the whole write as failed.
    machine_row_ = std::make_shared<MachineLcd>(rowZero());
    if (!take_text_(*machine_row_, machineJson) || !createVersion_(machine_row_->max_file_version)) {
        write_failed_ = true;
        return 0;
    }
    setFixedText(header_->mark, sizeof header_->mark, "HEADER");

    resin_ = freshResin(rowZero().name);
    if (!take_text_(*resin_, resinJson)) {
        write_failed_ = true;
        return 0;
    }
    const MachineSlicePara& slice = resin_->slicepara;
    QfsHeader& h = *header_;
    h.section_length = h.verByteSize() - 16;
    h.zthick = slice.zthick;
    h.exposure_time = slice.exposure_time;
    h.off_time = slice.off_time;
    h.bott_time = slice.bott_time;
    h.bott_layers = static_cast<float>(slice.bott_layers);
    h.anti_count = static_cast<uint32_t>(slice.anti_count);
    h.zup_height = slice.zup_height;
    h.zup_speed = slice.zup_speed;
    h.zdown_speed = slice.zdown_speed;

    if (hasSection_(QfsArea::Coltab)) {
        coltab_flag_ = 0;
        coltab_count_ = kColourLevelCount;
        // colourLevels takes the count by reference, so an anti_count of 0 becomes 1 in the header
        // as well.
        coltab_levels_ = colourLevels(h.anti_count, slice.gray_level);
    }
    if (hasSection_(QfsArea::ExtraPara)) {
        const MachineSliceExternPara& ext = resin_->slice_extpara;
        h.transition_layercount = static_cast<uint32_t>(ext.transition_layercount);
        h.transition_type = static_cast<uint32_t>(ext.transition_type);
        h.multi_state_used = static_cast<uint32_t>(ext.multi_state_used);
        setFixedText(extra_.mark, sizeof extra_.mark, "EXTRA");
        // Two stages are stored for each phase, which is the count get_sliced_paras_jsonstr
        // requires before it takes them back.
        extra_.bott_count = 2;
        extra_.bott_steps = {stepOf(ext.multi_state_paras.bott_0), stepOf(ext.multi_state_paras.bott_1)};
        extra_.normal_count = 2;
        extra_.normal_steps = {stepOf(ext.multi_state_paras.normal_0),
                               stepOf(ext.multi_state_paras.normal_1)};
        extra_.section_length = extra_.byteSize();
    }

    h.volume = 0;
    h.print_time = 0;
    const ResinProperty& resin = resin_->property;
    // A price of 30 for a volume of 1000 gives 0.03 per ml. A volume of zero or less, or a
    // quotient that is not finite, gives 0, so no infinity reaches the header.
    price_per_ml_ = resin.volume > 0 && std::isfinite(resin.price / resin.volume) ? resin.price / resin.volume : 0;
    h.cost = price_per_ml_;
    // At this point the header's cost is just the price per ml. The flag tells set_print_info not
    // to take it for a total, and completeVolumeAndCost_ to replace it.
    cost_is_total_ = false;
    setFixedText(h.currency, sizeof h.currency, resin.currency);
    h.use_indivi_layerpara = static_cast<uint32_t>(slice.use_indivi_layerpara);
    setMachine_();
    return 1;
}

// Copies the printer row into the header and the machine section; both header_ and machine_row_
// must be set. Negative resolutions become 0 because the header's fields are unsigned.
// write_layer_image later compares each image with the resolution stored here.
void qfs_file_base::setMachine_()
{
    const MachineLcd& row = *machine_row_;
    header_->res_x = static_cast<uint32_t>(std::max(0, row.res_x));
    header_->res_y = static_cast<uint32_t>(std::max(0, row.res_y));
    header_->xy_pixel = row.xy_pixel;
    setFixedText(machine_.mark, sizeof machine_.mark, "MACHINE");
    machine_.section_length = QfsMachine::byteSize;
    setFixedText(machine_.machine_name, sizeof machine_.machine_name, row.name);
    setFixedText(machine_.image_format, sizeof machine_.image_format, row.key_image_format);
    machine_.max_samples = static_cast<uint32_t>(row.max_samples);
    machine_.property = row.property;
    machine_.print_xsize = row.print_xsize;
    machine_.print_ysize = row.print_ysize;
    machine_.print_zsize = row.print_zsize;
    machine_.max_file_version = row.max_file_version;
    for (int c = 0; c < 3; ++c)
        machine_.back_color[c] = colourByte(row.prev_back_color[c]);
    machine_.reserved = 0;
}

// Belongs before set_layers_paras, because setAreas_ sizes the preview section from prev_pixels_.
// Bytes are joined low byte first, and an odd last byte is dropped. A null preview is refused
// without marking the write as failed.
int qfs_file_base::set_preview_image_buffer(std::shared_ptr<PrevImage> preview)
{
    if (!preview)
        return 0;
    setFixedText(prev_mark_, sizeof prev_mark_, "PREVIEW");
    prev_width_ = static_cast<uint32_t>(std::max(0, preview->property.width));
    prev_height_ = static_cast<uint32_t>(std::max(0, preview->property.height));
    prev_separator_ = kPreviewSeparator;
    prev_pixels_.resize(preview->encoded.size() / 2);
    for (size_t i = 0; i < prev_pixels_.size(); ++i)
        prev_pixels_[i] = static_cast<uint16_t>(preview->encoded[2 * i] | preview->encoded[2 * i + 1] << 8);
    prev_length_ = static_cast<uint32_t>(28 + 2 * prev_pixels_.size());
    return 1;
}

int qfs_file_base::set_layers_paras(const std::string& layersJson)
{
    layers_para_ = std::make_shared<MachineLayersPara>();
    if (!header_ || !take_layers_text_(*layers_para_, layersJson)) {
        write_failed_ = true;
        return 0;
    }
    const uint32_t count = static_cast<uint32_t>(layers_para_->count);
    layers_def_.layer_count = count;
    layers_def_.layers.resize(count);
    // Each layer first gets the header's values. With bott_layers at 5, layers 0 to 4 take
    // bott_time and layer 5 is the first with exposure_time.
    for (uint32_t i = 0; i < count; ++i) {
        QfsLayersDef::QfsLayersHeader& layer = layers_def_.layers[i];
        layer.zup_height = header_->zup_height;
        layer.zup_speed = header_->zup_speed;
        layer.exposure_time = float(i) < header_->bott_layers ? header_->bott_time : header_->exposure_time;
        layer.layer_thickness = header_->zthick;
    }
    // Listed rows then replace those values; layers that are not listed keep them. A row whose
    // index is negative or beyond the count is skipped, and of two rows for one layer the later
    // wins.
    for (const MachineLayersPara::LayerPara& row : layers_para_->paras) {
        if (static_cast<uint32_t>(row.layer_index) >= count)
            continue;
        QfsLayersDef::QfsLayersHeader& layer = layers_def_.layers[size_t(row.layer_index)];
        layer.zup_height = row.zup_height;
        layer.zup_speed = row.zup_speed;
        layer.exposure_time = row.exposure_time;
        layer.layer_thickness = row.layer_thickness;
    }
    // The addresses can be laid out now that the number of layers, and with it the size of the
    // layer table, is known.
    setAreas_();
    return 1;
}

// Places the sections one after another. Each address comes from the section set just before it,
// so the calls must keep this order, and the preview, extra and software data must already be in
// place. The layer images come last with size 0, as their lengths are known only when
// write_layer_image runs.
void qfs_file_base::setAreas_()
{
    QfsArea& a = *area_;
    setFixedText(a.mark, sizeof a.mark, "KESTRANO");
    // Puts the version word together again in the layout versionDigits takes apart: 2.5 gives 517,
    // which is 0x0205.
    a.version = major_ * 256 + static_cast<uint32_t>(minor_);
    a.verAreaNum();
    if (hasSection_(QfsArea::Coltab))
        coltab_levels_.resize(coltab_levels_.size() + 4 - coltab_levels_.size() % 4, 0);
    const uint32_t coltabSize = coltab_flag_ != 0 ? 8 : uint32_t(8 + coltab_levels_.size());

    a.set_header_addr(a.verByteSize(), header_->verByteSize());
    a.set_prev_addr(a.get_header_next_addr(), static_cast<uint32_t>(28 + 2 * prev_pixels_.size()));
    a.set_layerimage_coltab_addr(a.get_prev_next_addr(), coltabSize);
    a.set_layerspara_addr(a.get_layerimage_coltab_next_addr(), layers_def_.byteSize());
    a.set_layers_extraparas_addr(a.get_layerspara_next_addr(), extra_.byteSize());
    a.set_machine_addr(a.get_layers_extraparas_next_addr(), QfsMachine::byteSize);
    a.set_software_addr(a.get_machine_next_addr(), software_.getByteSize());
    a.set_model_addr(a.get_software_next_addr(), 48);
    a.set_layersimage_addr(a.get_model_next_addr(), 0);
}

int qfs_file_base::set_print_info(const std::string& printJson)
{
    if (!header_)
        return 0;
    MachinePrintInfo info;
    info.print_time = header_->print_time;
    info.volume = header_->volume;
    // Until a total is known, the header's cost is still the price per ml. Passing 0 instead keeps
    // that price from being taken for a total by the test further down.
    info.cost = cost_is_total_ ? header_->cost : 0;
    if (!take_text_(info, printJson)) {
        write_failed_ = true;
        return 0;
    }
    header_->volume = info.volume;
    header_->print_time = info.print_time;
    // A total cost of the source stays; without one the cost follows the
    // resin price per ml.
    if (info.cost != 0) {
        header_->cost = info.cost;
        cost_is_total_ = true;
    }
    return 1;
}

int qfs_file_base::set_software_info(const generate_softwareinfo& info)
{
    // setAreas_ asks software_ for its size, so the data should be here before set_layers_paras
    // runs.
    software_ = info;
    return 1;
}

int qfs_file_base::set_slicedmodel_info(const generate_slicedmodel_info& info)
{
    model_ = info;
    return 1;
}

int qfs_file_base::write_file_header()
{
    if (!out_)
        return 1;
    // header_ needs no test of its own, as createVersion_ keeps both objects or neither.
    if (!area_)
        return 0;
    // The stream's state after both sections tells for both.
    out_->seek(0);
    (void)area_->streamOut(*out_);
    out_->seek(area_->get_header_addr());
    (void)header_->streamOut(*out_);
    return out_->good() ? 1 : 0;
}

int qfs_file_base::write_preview_image()
{
    if (!out_)
        return 1;
    if (!area_)
        return 0;
    out_->seek(area_->get_prev_addr());
    out_->write(prev_mark_, sizeof prev_mark_)
        .write(prev_length_)
        .write(prev_width_)
        .write(prev_separator_)
        .write(prev_height_);
    // The smaller of the two counts is used, so a preview with fewer words than its stated size
    // does not lead to a read past the end of prev_pixels_.
    const size_t pixels = std::min<uint64_t>(uint64_t(prev_width_) * prev_height_, prev_pixels_.size());
    for (size_t i = 0; i < pixels; ++i)
        out_->write(prev_pixels_[i]);
    return out_->good() ? 1 : 0;
}

// Uses the same field order as readSoftwareAndModel_; the two have to change together.
void qfs_file_base::writeSoftware_()
{
    out_->seek(area_->get_software_addr());
    out_->write(software_.mark, sizeof software_.mark)
        .write(software_.byte_size)
        .write(software_.version, sizeof software_.version)
        .write(software_.os, sizeof software_.os)
        .write(software_.opengl, sizeof software_.opengl);
}

void qfs_file_base::writeModel_()
{
    out_->seek(area_->get_model_addr());
    out_->write(model_.mark, sizeof model_.mark).write(model_.byte_size);
    for (float v : model_.minbound)
        out_->write(v);
    for (float v : model_.maxbound)
        out_->write(v);
    out_->write(model_.support_enabled).write(model_.support_density);
}

int qfs_file_base::write_layers_paras()
{
    if (!out_)
        return 1;
    if (!area_)
        return 0;
    if (hasSection_(QfsArea::Coltab)) {
        out_->seek(area_->get_layerimage_coltab_addr());
        out_->write(coltab_flag_).write(coltab_count_);
        if (coltab_flag_ == 0) {
            const size_t padded = (size_t(coltab_count_) + 3) / 4 * 4;
            out_->write(coltab_levels_.data(), std::min(padded, coltab_levels_.size()));
        }
    }
    out_->seek(area_->get_layerspara_addr());
    layers_def_.streamOut(*out_);
    // One test covers the machine and extra sections, as in read_sliced_paras. Each section is
    // sought by its own address, so the order of these writes does not affect the layout.
    if (hasSection_(QfsArea::Machine)) {
        out_->seek(area_->get_machine_addr());
        machine_.streamOut(*out_);
        out_->seek(area_->get_layers_extraparas_addr());
        extra_.streamOut(*out_);
    }
    if (hasSection_(QfsArea::Software)) {
        writeSoftware_();
        writeModel_();
    }
    return out_->good() ? 1 : 0;
}

int qfs_file_base::write_layer_image(std::shared_ptr<SlicedImage> image, int index)
{
    // The cast also refuses a negative index. An image must match the header's resolution, because
    // a reader sizes every layer from the header and not from the layer table.
    if (!image || !header_ || static_cast<uint32_t>(index) >= layers_def_.layers.size() ||
        image->property.width != static_cast<int32_t>(header_->res_x) ||
        image->property.height != static_cast<int32_t>(header_->res_y)) {
        write_failed_ = true;
        return 0;
    }
    // An image starts where the one before it ends, so layers must arrive in index order. If layer
    // 0 lies at 1000 and takes 200 bytes, layer 1 goes to 1200; writing layer 1 first would use an
    // address and length not yet filled in.
    const uint64_t addr = index == 0 ? area_->get_layersimage_addr()
                                     : uint64_t(layers_def_.layers[index - 1].image_addr) +
                                           layers_def_.layers[index - 1].image_length;
    // Addresses are 32-bit: a file cannot grow past 4 GiB.
    if (addr + image->encoded.size() > std::numeric_limits<uint32_t>::max()) {
        write_failed_ = true;
        return 0;
    }
    // The table entry is filled even without an output stream. write_tails stores the table later,
    // and completeVolumeAndCost_ needs the lit count.
    QfsLayersDef::QfsLayersHeader& layer = layers_def_.layers[size_t(index)];
    layer.image_addr = static_cast<uint32_t>(addr);
    layer.image_length = static_cast<uint32_t>(image->encoded.size());
    layer.lit_count = static_cast<uint32_t>(image->property.lit_count);
    layer.reserved = 0;
    if (!out_)
        return 1;
    out_->seek(int64_t(addr));
    out_->write(image->encoded.data(), image->encoded.size());
    return out_->good() ? 1 : 0;
}

// A volume already given is kept; one of practically zero is computed from the lit pixels. With
// xy_pixel 50 the edge is 0.05, so a layer of thickness 0.05 with 1,000,000 lit pixels adds 125 to
// the sum, or 0.125 to the volume in ml.
void qfs_file_base::completeVolumeAndCost_()
{
    if (std::fabs(double(header_->volume)) < 1e-6) {
        const double edge = header_->xy_pixel * 0.001;
        double sum = 0;
        for (const QfsLayersDef::QfsLayersHeader& layer : layers_def_.layers)
            sum += edge * edge * layer.layer_thickness * layer.lit_count;
        header_->volume = static_cast<float>(0.001 * sum);
    }
    // This follows the volume step because it multiplies the final volume by the price per ml. A
    // total cost taken in set_print_info stays untouched.
    if (!cost_is_total_)
        header_->cost = price_per_ml_ * header_->volume;
}

void qfs_file_base::estimatePrintTime_()
{
    // A time that is already known is kept.
    if (header_->print_time != 0 || !machine_row_)
        return;
    // The estimator comes from the map's row of this name, not from machine_row_, which began as a
    // copy of row zero. A printer without an estimator leaves the time at 0.
    const MachineLcd& row = LumoraMachineMap.at(machine_row_->name);
    if (!row.print_time_estimator)
        return;
    const MachineSliceExternPara& ext = resin_->slice_extpara;
    const auto& stages = ext.multi_state_paras;
    CalcTimePara para;
    para.bott_layers = header_->bott_layers;
    para.bott_time = header_->bott_time;
    para.layer_count = layers_def_.layer_count;
    para.exposure_time = resin_->slicepara.exposure_time;
    para.off_time = header_->off_time;
    para.layer_thickness = header_->zthick;
    para.zup_height = header_->zup_height;
    para.zup_speed = header_->zup_speed;
    para.zdown_speed = header_->zdown_speed;
    para.multi_state_used = ext.multi_state_used;
    para.transition_layercount = ext.transition_layercount;
    para.bott_0_height = stages.bott_0.height;
    para.bott_1_height = stages.bott_1.height;
    para.bott_0_up_speed = stages.bott_0.up_speed;
    para.bott_1_up_speed = stages.bott_1.up_speed;
    para.bott_0_down_speed = stages.bott_0.down_speed;
    para.bott_1_down_speed = stages.bott_1.down_speed;
    para.normal_0_height = stages.normal_0.height;
    para.normal_1_height = stages.normal_1.height;
    para.normal_0_up_speed = stages.normal_0.up_speed;
    para.normal_1_up_speed = stages.normal_1.up_speed;
    para.normal_0_down_speed = stages.normal_0.down_speed;
    para.normal_1_down_speed = stages.normal_1.down_speed;
    para.machine_name = row.name;
    const int64_t seconds = row.print_time_estimator(para);
    // The clamp turns a negative estimate into 0 and caps a very large one, where a plain cast
    // would wrap around.
    header_->print_time = static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, std::numeric_limits<uint32_t>::max()));
}

// Has to run after the last write_layer_image, since the volume needs the lit counts and the table
// needs the image addresses. Volume, cost and time are completed before write_file_header because
// they are stored in the header.
int qfs_file_base::write_tails()
{
    // With nothing prepared, this is a failure only if there is an output stream waiting for data.
    if (!header_)
        return out_ ? 0 : 1;
    setFixedText(layers_def_.mark, sizeof layers_def_.mark, "LAYERDEF");
    layers_def_.section_length = QfsLayersDef::recordBytes * layers_def_.layer_count + 4;
    completeVolumeAndCost_();
    estimatePrintTime_();
    // Both writes run before their results are combined, so a failed header does not keep the
    // tables from being tried.
    const int head = write_file_header();
    const int tables = write_layers_paras();
    return head && tables ? 1 : 0;
}

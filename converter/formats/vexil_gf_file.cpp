#include "formats/vexil_gf_file.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "driver/LumoraMachines.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "driver/ResinPara.h"
#include "driver/SoftwareRecords.h"
#include "formats/CalcTimePara.h"
#include "formats/FactoryCast.h"
#include "formats/SliceFileHelpers.h"

const std::map<std::string, std::string> g_filesuffix_keyimg_map = {
    {"qfs", "qfsImg"},
    {"lumoras", "lumorasImg"},
    {"lumora", "lumoraImg"},
};

namespace {

// Fields of the head.
enum HeadField : size_t {
    kMagic = 0, kVersion = 4, kZThick = 8, kExposure = 12, kBottTime = 16, kConst32 = 20,
    kBottLayers = 24, kConstOneA = 28, kConstOneB = 32, kLayerCount = 36, kTableOffset = 40,
    kPreviewOffset = 44, kPreviewOffsetCopy = 48, kPrintTime = 52, kAntiCount = 56, kResX = 64,
    kResY = 68, kSizeX = 84, kSizeY = 88, kSizeZ = 92, kColourMark = 96, kVolume = 100,
    kVolumeCopy = 104, kCost = 108, kNameOffset = 112, kNameLength = 116, kOffTimeCopy = 120,
    kOffTime = 124, kBottLiftHeight = 140, kBottLiftSpeed = 144, kLiftHeight = 148,
    kLiftSpeed = 152, kRetractSpeed = 156, kBott1Height = 164, kBott1UpSpeed = 168,
    kNormal1Height = 172, kNormal1UpSpeed = 176, kNormal1HeightCopy = 180,
    kNormal0DownSpeed = 184, kTransitionCount = 200, kTransitionType = 202, kExtOffset = 204,
    kExtUsed = 208
};
// Fields of the second head, the preview head, the layer table entry and the
// layer record.
enum : size_t { kExtBott1DownSpeed = 0, kExtBott0DownSpeed = 4, kExtBott1Height = 36 };
enum : size_t { kPrevWidth = 0, kPrevHeight = 4, kPrevPixelOffset = 8, kPrevByteCount = 12 };
// The height field of a layer holds the layer's top: that is what the main
// program, which writes and reads most gf files, stores there.
enum : size_t {
    kEntryTopHeight = 0, kEntryExposure = 4, kEntryOffTime = 8, kEntryOffsetLow = 12,
    kEntryByteCount = 16, kEntryOffsetHigh = 20, kEntryRecordSize = 24, kEntryLitCount = 32
};
enum : size_t { kRecordLiftHeight = 40, kRecordLiftSpeed = 44, kRecordLiftSpeedCopy = 56, kRecordOffTime = 76 };

constexpr uint32_t kMagicWord = 0xEADF93DE;
constexpr uint32_t kHeadSize = 216;
constexpr uint32_t kExtSize = 84;
constexpr int32_t kLayerRecordSize = 84;
constexpr size_t kEntryBytes = 36;

uint64_t dataOffset(const vexil_gf_file::DatHead& entry)
{
    return uint64_t(entry.get<uint32_t>(kEntryOffsetHigh)) << 32 | entry.get<uint32_t>(kEntryOffsetLow);
}

void setDataOffset(vexil_gf_file::DatHead& entry, uint64_t offset)
{
    entry.set<uint32_t>(kEntryOffsetLow, static_cast<uint32_t>(offset & 0xFFFFFFFF));
    entry.set<uint32_t>(kEntryOffsetHigh, static_cast<uint32_t>(offset >> 32));
}

const MachineLcd& baseRow()
{
    return LumoraMachineMap.at(0);
}

MultiStatePara stage(float height, float upSpeed, float downSpeed)
{
    return {height, upSpeed, downSpeed};
}

}  // namespace

vexil_gf_file::vexil_gf_file() = default;

vexil_gf_file::~vexil_gf_file() = default;





// Reading

int vexil_gf_file::read_file_header()
{
    if (!in_)
        return 1;
    in_->seek(0);
    head_.clear();
    in_->read(head_.data(), Head::size);
    ext_.clear();
    const uint32_t extOffset = head_.get<uint32_t>(kExtOffset);
    if (extOffset != 0) {
        in_->seek(extOffset);
        in_->read(ext_.data(), ExtHead::size);
    }
    if (in_->hit_end() || head_.get<int32_t>(kLayerCount) < 0 ||
        !SlicedImage::acceptableLayerSize(head_.get<int32_t>(kResX), head_.get<int32_t>(kResY),
                                          head_.get<int32_t>(kAntiCount)))
        return failRead_();
    return 1;
}

int vexil_gf_file::read_preview_image()
{
    if (!in_)
        return 1;
    if (read_failed_)
        return 0;
    in_->seek(head_.get<uint32_t>(kPreviewOffset));
    in_->read(preview_.data(), PreviewHead::size);
    const int32_t width = preview_.get<int32_t>(kPrevWidth), height = preview_.get<int32_t>(kPrevHeight);
    const int32_t offset = preview_.get<int32_t>(kPrevPixelOffset);
    const int32_t count = preview_.get<int32_t>(kPrevByteCount);
    // The pixels must be in the file, and the picture no larger than they.
    if (in_->hit_end() || !PrevImage::acceptableSize(width, height) || offset < 0 || count < 0 ||
        !inputHolds_(uint64_t(offset), uint64_t(count)) || uint64_t(width) * uint64_t(height) * 3 > uint64_t(count))
        return failRead_();
    in_->seek(uint64_t(offset));
    preview_pixels_.assign(size_t(count), 0);
    in_->read(preview_pixels_.data(), preview_pixels_.size());
    return in_->hit_end() ? failRead_() : 1;
}

int vexil_gf_file::read_sliced_paras()
{
    if (!in_)
        return 1;
    if (read_failed_)
        return 0;
    machine_name_offset_ = head_.get<uint32_t>(kNameOffset);
    machine_name_length_ = head_.get<uint32_t>(kNameLength);
    if (!inputHolds_(machine_name_offset_, machine_name_length_))
        return failRead_();
    machine_name_.assign(machine_name_length_, 0);
    in_->seek(machine_name_offset_);
    in_->read(machine_name_.data(), machine_name_.size());
    return in_->hit_end() ? failRead_() : 1;
}

int vexil_gf_file::read_layers_paras()
{
    layer_records_.clear();
    layer_table_.clear();
    const int32_t count = head_.get<int32_t>(kLayerCount);
    if (!in_)
        return 1;
    if (read_failed_)
        return 0;
    if (count == 0)
        return 1;
    const uint32_t tableOffset = head_.get<uint32_t>(kTableOffset);
    if (!inputHolds_(tableOffset, uint64_t(count) * kEntryBytes))
        return failRead_();
    layer_table_.resize(size_t(count));
    in_->seek(tableOffset);
    for (DatHead& entry : layer_table_)
        in_->read(entry.data(), DatHead::size);
    layer_records_.resize(size_t(count));
    for (size_t i = 0; i < layer_table_.size(); ++i) {
        const DatHead& entry = layer_table_[i];
        const uint64_t offset = dataOffset(entry);
        const int32_t recordSize = entry.get<int32_t>(kEntryRecordSize);
        const int32_t bytes = entry.get<int32_t>(kEntryByteCount);
        if (recordSize < 0 || uint64_t(recordSize) > offset || bytes < 0 ||
            !inputHolds_(offset, uint64_t(bytes)) || !inputHolds_(offset - recordSize, LayerHead::size))
            return failRead_();
        in_->seek(offset - uint64_t(recordSize));
        in_->read(layer_records_[i].data(), LayerHead::size);
    }
    return in_->hit_end() ? failRead_() : 1;
}

const MachineLcd& vexil_gf_file::sourceRow_() const
{
    return LumoraMachineMap.at(std::string(machine_name_.begin(), machine_name_.end()));
}

std::string vexil_gf_file::get_machine_jsonstr()
{
    machine_ = std::make_shared<MachineLcd>(sourceRow_());
    MachineLcd& row = *machine_;
    row.res_x = head_.get<int32_t>(kResX);
    row.res_y = head_.get<int32_t>(kResY);
    row.print_xsize = head_.get<float>(kSizeX);
    row.print_ysize = head_.get<float>(kSizeY);
    row.print_zsize = head_.get<float>(kSizeZ);
    // Without a resolution there is no pixel size to derive: the row's stays.
    if (row.res_x > 0 && row.res_y > 0)
        row.xy_pixel = std::min(row.print_ysize / float(row.res_y), row.print_xsize / float(row.res_x)) * 1000;
    const auto image = g_filesuffix_keyimg_map.find(suffix_);
    if (image != g_filesuffix_keyimg_map.end())
        row.key_image_format = image->second;
    return row.toJsonString();
}

std::string vexil_gf_file::get_sliced_paras_jsonstr()
{
    resin_ = freshResin(sourceRow_().name);
    MachineSlicePara& slice = resin_->slicepara;
    slice.zthick = head_.get<float>(kZThick);
    slice.exposure_time = head_.get<float>(kExposure);
    slice.off_time = head_.get<float>(kOffTime);
    slice.bott_time = head_.get<float>(kBottTime);
    slice.bott_layers = head_.get<uint32_t>(kBottLayers);
    slice.zup_height = head_.get<float>(kLiftHeight);
    slice.zup_speed = head_.get<float>(kLiftSpeed) / 60;
    slice.zdown_speed = head_.get<float>(kRetractSpeed) / 60;
    slice.anti_count = head_.get<int32_t>(kAntiCount);
    slice.use_indivi_layerpara = 0;

    MachineSliceExternPara& ext = resin_->slice_extpara;
    ext.transition_layercount = head_.get<int16_t>(kTransitionCount);
    ext.transition_type = head_.get<int16_t>(kTransitionType);
    const float normal1Height = head_.get<float>(kNormal1Height);
    ext.multi_state_used = std::fabs(normal1Height) > 1e-6f && head_.get<uint32_t>(kExtOffset) != 0 ? 1 : 0;
    const float bott1Height = head_.get<float>(kBott1Height);
    auto& stages = ext.multi_state_paras;
    stages.bott_0 = stage(head_.get<float>(kBottLiftHeight) - bott1Height, head_.get<float>(kBottLiftSpeed) / 60,
                          ext_.get<float>(kExtBott0DownSpeed) / 60);
    stages.bott_1 = stage(bott1Height, head_.get<float>(kBott1UpSpeed) / 60, ext_.get<float>(kExtBott1DownSpeed) / 60);
    stages.normal_0 = stage(head_.get<float>(kLiftHeight) - normal1Height, head_.get<float>(kLiftSpeed) / 60,
                            head_.get<float>(kNormal0DownSpeed) / 60);
    stages.normal_1 = stage(normal1Height, head_.get<float>(kNormal1UpSpeed) / 60,
                            head_.get<float>(kRetractSpeed) / 60);
    return resin_->toJsonString();
}

std::string vexil_gf_file::get_layers_paras_jsonstr()
{
    layers_para_ = std::make_shared<MachineLayersPara>();
    layers_para_->count = get_layers_count();
    // A layer reaches from the top of the one below (the plate for the first)
    // to its own top; the records handed on name its bottom.
    float belowTop = 0;
    for (size_t i = 0; i < layer_records_.size(); ++i) {
        const LayerHead& record = layer_records_[i];
        const float top = record.get<float>(kEntryTopHeight);
        MachineLayersPara::LayerPara row;
        row.layer_index = static_cast<int32_t>(i);
        row.zup_height = record.get<float>(kRecordLiftHeight);
        row.zup_speed = record.get<float>(kRecordLiftSpeed) / 60;
        row.exposure_time = record.get<float>(kEntryExposure);
        row.layer_thickness = top - belowTop;
        row.layer_minheight = top - row.layer_thickness;
        layers_para_->paras.push_back(row);
        belowTop = top;
    }
    return layers_para_->toJsonString();
}

std::string vexil_gf_file::get_print_info()
{
    MachinePrintInfo info;
    info.print_time = static_cast<uint32_t>(std::max(0, head_.get<int32_t>(kPrintTime)));
    info.volume = head_.get<float>(kVolume);
    info.cost = head_.get<float>(kCost);
    info.currency = "$";
    return info.toJsonString();
}

generate_softwareinfo vexil_gf_file::get_software_info()
{
    return getDefaultSoftwareInfo();
}

generate_slicedmodel_info vexil_gf_file::get_slicedmodel_info()
{
    return generate_slicedmodel_info();
}

std::shared_ptr<PrevImage> vexil_gf_file::get_preview_image_buffer(int pixelOrder)
{
    const int32_t width = preview_.get<int32_t>(kPrevWidth), height = preview_.get<int32_t>(kPrevHeight);
    auto preview = PrevImage::acceptableSize(width, height) ? createAs<PrevImage>("gfPrevImg") : nullptr;
    if (!preview)
        return nullptr;
    preview->property.width = width;
    preview->property.height = height;
    preview->property.line_bytes = 3 * width;
    preview->property.pixel_order = pixelOrder;
    preview->encoded = preview_pixels_;
    return preview;
}

std::shared_ptr<SlicedImage> vexil_gf_file::get_layer_image_buffer(int index)
{
    if (!in_ || index < 0 || size_t(index) >= layer_records_.size())
        return nullptr;
    auto image = createAs<SlicedImage>("gfImg");
    if (!image)
        return nullptr;
    image->layer_index = index;
    image->property = get_slicedimage_property();
    image->property.anti_count = std::max(1, image->property.anti_count);
    const DatHead& entry = layer_table_[size_t(index)];
    image->encoded.assign(size_t(entry.get<int32_t>(kEntryByteCount)), 0);
    in_->seek(dataOffset(entry));
    in_->read(image->encoded.data(), image->encoded.size());
    return image;
}

int vexil_gf_file::get_layers_count() const
{
    return read_failed_ ? 0 : head_.get<int32_t>(kLayerCount);
}

SlicedImageProperty vexil_gf_file::get_slicedimage_property() const
{
    SlicedImageProperty property;
    property.width = head_.get<int32_t>(kResX);
    property.height = head_.get<int32_t>(kResY);
    property.line_bytes = roundUpTo4(property.width);
    property.anti_count = head_.get<int32_t>(kAntiCount);
    return property;
}

generate_imageinfo vexil_gf_file::get_layerimage_info(const std::string& machineJson)
{
    MachineLcd row = baseRow();
    // No codec is made for a printer the writer cannot read.
    if (row.fromJsonString(machineJson).first != 0)
        return {};
    return {row.res_x, row.res_y, roundUpTo4(row.res_x), "gfImg"};
}

// The preview's size is the format's, whatever the printer.
generate_imageinfo vexil_gf_file::get_previmage_info(const std::string&)
{
    return {224, 168, 448, "gfPrevImg"};
}

// Writing

int vexil_gf_file::set_machine_resin_paras(const std::string& machineJson, const std::string& resinJson)
{
    machine_ = std::make_shared<MachineLcd>(baseRow());
    resin_ = freshResin(baseRow().name);
    if (!take_text_(*machine_, machineJson) || !take_text_(*resin_, resinJson)) {
        write_failed_ = true;
        return 0;
    }
    machine_->print_time_estimator = baseRow().print_time_estimator;

    const MachineLcd& row = *machine_;
    const MachineSlicePara& slice = resin_->slicepara;
    head_.clear();
    head_.set<uint32_t>(kMagic, kMagicWord);
    head_.set<uint32_t>(kVersion, 4);
    head_.set<float>(kZThick, slice.zthick);
    head_.set<float>(kExposure, slice.exposure_time);
    head_.set<float>(kBottTime, slice.bott_time);
    head_.set<uint32_t>(kConst32, 32);
    head_.set<uint32_t>(kBottLayers, slice.bott_layers);
    head_.set<uint32_t>(kConstOneA, 1);
    head_.set<uint32_t>(kConstOneB, 1);
    head_.set<int32_t>(kAntiCount, slice.anti_count);
    head_.set<int32_t>(kResX, row.res_x);
    head_.set<int32_t>(kResY, row.res_y);
    const float widthProduct = row.res_x * row.xy_pixel, depthProduct = row.res_y * row.xy_pixel;
    head_.set<float>(kSizeX, static_cast<float>(widthProduct * 0.001));
    head_.set<float>(kSizeY, static_cast<float>(depthProduct * 0.001));
    head_.set<float>(kSizeZ, row.print_zsize);
    head_.set<uint32_t>(kColourMark, 0x00FF00FF);
    head_.set<float>(kOffTimeCopy, slice.off_time);
    head_.set<float>(kOffTime, slice.off_time);
    head_.set<float>(kBottLiftHeight, slice.zup_height);
    head_.set<float>(kLiftHeight, slice.zup_height);
    head_.set<float>(kBottLiftSpeed, slice.zup_speed * 60);
    head_.set<float>(kLiftSpeed, slice.zup_speed * 60);
    head_.set<float>(kRetractSpeed, slice.zdown_speed * 60);
    ext_.clear();
    if (resin_->slice_extpara.multi_state_used != 0)
        writeMultiStage_();
    machine_name_.assign(row.name.begin(), row.name.end());
    return 1;
}

void vexil_gf_file::writeMultiStage_()
{
    const MachineSliceExternPara& ext = resin_->slice_extpara;
    const auto& s = ext.multi_state_paras;
    head_.set<int16_t>(kTransitionCount, static_cast<int16_t>(ext.transition_layercount));
    head_.set<int16_t>(kTransitionType, static_cast<int16_t>(ext.transition_type));
    head_.set<uint32_t>(kExtOffset, kHeadSize);
    head_.set<uint32_t>(kExtUsed, 72);
    head_.set<float>(kBottLiftHeight, s.bott_0.height + s.bott_1.height);
    head_.set<float>(kBott1Height, s.bott_1.height);
    head_.set<float>(kBottLiftSpeed, s.bott_0.up_speed * 60);
    head_.set<float>(kBott1UpSpeed, s.bott_1.up_speed * 60);
    head_.set<float>(kLiftHeight, s.normal_0.height + s.normal_1.height);
    head_.set<float>(kNormal1Height, s.normal_1.height);
    head_.set<float>(kNormal1HeightCopy, s.normal_1.height);
    head_.set<float>(kLiftSpeed, s.normal_0.up_speed * 60);
    head_.set<float>(kNormal0DownSpeed, s.normal_0.down_speed * 60);
    head_.set<float>(kNormal1UpSpeed, s.normal_1.up_speed * 60);
    head_.set<float>(kRetractSpeed, s.normal_1.down_speed * 60);
    ext_.set<float>(kExtBott1DownSpeed, s.bott_1.down_speed * 60);
    ext_.set<float>(kExtBott0DownSpeed, s.bott_0.down_speed * 60);
    ext_.set<float>(kExtBott1Height, s.bott_1.height);
}

int vexil_gf_file::set_preview_image_buffer(std::shared_ptr<PrevImage> preview)
{
    if (!preview)
        return 0;
    preview_.clear();
    preview_.set<int32_t>(kPrevWidth, preview->property.width);
    preview_.set<int32_t>(kPrevHeight, preview->property.height);
    preview_.set<int32_t>(kPrevByteCount, static_cast<int32_t>(preview->encoded.size()));
    preview_pixels_ = preview->encoded;
    return 1;
}

int vexil_gf_file::set_layers_paras(const std::string& layersJson)
{
    layers_para_ = std::make_shared<MachineLayersPara>();
    if (!take_layers_text_(*layers_para_, layersJson)) {
        write_failed_ = true;
        return 0;
    }
    const int32_t count = layers_para_->count;
    head_.set<int32_t>(kLayerCount, count);
    const float offTime = head_.get<float>(kOffTime);
    // A layer without a row still gets its record, so that it never overlaps
    // the pixels before it.
    DatHead blank;
    blank.set<float>(kEntryOffTime, offTime);
    blank.set<int32_t>(kEntryRecordSize, kLayerRecordSize);
    layer_table_.assign(size_t(count), blank);
    layer_records_.assign(size_t(count), LayerHead());
    for (const MachineLayersPara::LayerPara& row : layers_para_->paras) {
        if (row.layer_index < 0 || row.layer_index >= count)
            continue;
        DatHead& entry = layer_table_[size_t(row.layer_index)];
        entry.clear();
        entry.set<float>(kEntryTopHeight, row.layer_minheight + row.layer_thickness);
        entry.set<float>(kEntryExposure, row.exposure_time);
        entry.set<float>(kEntryOffTime, offTime);
        entry.set<int32_t>(kEntryRecordSize, kLayerRecordSize);
        LayerHead& record = layer_records_[size_t(row.layer_index)];
        record.clear();
        std::copy_n(entry.data(), DatHead::size, record.data());
        record.set<float>(kRecordLiftHeight, row.zup_height);
        record.set<float>(kRecordLiftSpeed, row.zup_speed * 60);
        record.set<float>(kRecordLiftSpeedCopy, row.zup_speed * 60);
        record.set<float>(kRecordOffTime, offTime);
    }
    layOutFile_();
    return 1;
}

void vexil_gf_file::layOutFile_()
{
    const bool extended = head_.get<uint32_t>(kExtOffset) != 0;
    const uint32_t previewHead = extended ? kHeadSize + kExtSize : kHeadSize;
    const uint32_t pixels = previewHead + static_cast<uint32_t>(PreviewHead::size);
    head_.set<uint32_t>(kPreviewOffset, previewHead);
    head_.set<uint32_t>(kPreviewOffsetCopy, previewHead);
    preview_.set<int32_t>(kPrevPixelOffset, static_cast<int32_t>(pixels));
    machine_name_offset_ = pixels + static_cast<uint32_t>(preview_.get<int32_t>(kPrevByteCount));
    machine_name_length_ = static_cast<uint32_t>(machine_name_.size());
    head_.set<uint32_t>(kNameOffset, machine_name_offset_);
    head_.set<uint32_t>(kNameLength, machine_name_length_);
    head_.set<uint32_t>(kTableOffset, machine_name_offset_ + machine_name_length_);
}

int vexil_gf_file::set_print_info(const std::string& printJson)
{
    MachinePrintInfo info;
    info.print_time = static_cast<uint32_t>(head_.get<int32_t>(kPrintTime));
    info.volume = head_.get<float>(kVolume);
    info.cost = head_.get<float>(kCost);
    if (!take_text_(info, printJson)) {
        write_failed_ = true;
        return 0;
    }
    head_.set<int32_t>(kPrintTime, static_cast<int32_t>(std::min<uint32_t>(info.print_time, INT32_MAX)));
    head_.set<float>(kVolume, info.volume);
    head_.set<float>(kVolumeCopy, info.volume);
    head_.set<float>(kCost, info.cost);
    return 1;
}

int vexil_gf_file::set_software_info(const generate_softwareinfo&)
{
    return 1;
}

int vexil_gf_file::set_slicedmodel_info(const generate_slicedmodel_info&)
{
    return 1;
}

int vexil_gf_file::write_file_header()
{
    if (!out_)
        return 1;
    out_->seek(0);
    out_->write(head_.data(), Head::size);
    if (head_.get<uint32_t>(kExtOffset) != 0)
        out_->write(ext_.data(), ExtHead::size);
    return out_->good() ? 1 : 0;
}

int vexil_gf_file::write_preview_image()
{
    if (!out_)
        return 1;
    out_->seek(head_.get<uint32_t>(kPreviewOffset));
    out_->write(preview_.data(), PreviewHead::size);
    out_->seek(preview_.get<int32_t>(kPrevPixelOffset));
    const size_t count = std::min(preview_pixels_.size(), size_t(std::max(0, preview_.get<int32_t>(kPrevByteCount))));
    out_->write(preview_pixels_.data(), count);
    return out_->good() ? 1 : 0;
}

int vexil_gf_file::write_layers_paras()
{
    if (!out_)
        return 1;
    out_->seek(machine_name_offset_);
    out_->write(machine_name_.data(), machine_name_.size());
    out_->seek(head_.get<uint32_t>(kTableOffset));
    for (const DatHead& entry : layer_table_)
        out_->write(entry.data(), DatHead::size);
    return out_->good() ? 1 : 0;
}

int vexil_gf_file::write_layer_image(std::shared_ptr<SlicedImage> image, int index)
{
    if (!image || index < 0 || size_t(index) >= layer_table_.size() ||
        image->property.width != head_.get<int32_t>(kResX) ||
        image->property.height != head_.get<int32_t>(kResY) || image->encoded.size() > size_t(INT32_MAX)) {
        write_failed_ = true;
        return 0;
    }
    DatHead& entry = layer_table_[size_t(index)];
    // Layer records and pixels follow the table without gaps.
    uint64_t offset;
    if (index == 0) {
        offset = uint64_t(head_.get<uint32_t>(kTableOffset)) + kEntryBytes * layer_table_.size();
    } else {
        const DatHead& previous = layer_table_[size_t(index) - 1];
        offset = dataOffset(previous) + uint64_t(std::max(0, previous.get<int32_t>(kEntryByteCount)));
    }
    offset += uint64_t(std::max(0, entry.get<int32_t>(kEntryRecordSize)));
    setDataOffset(entry, offset);
    entry.set<int32_t>(kEntryByteCount, static_cast<int32_t>(image->encoded.size()));
    entry.set<int32_t>(kEntryLitCount, image->property.lit_count);
    if (!out_)
        return 1;
    LayerHead& record = layer_records_[size_t(index)];
    std::copy_n(entry.data(), DatHead::size, record.data());
    out_->seek(int64_t(offset) - kLayerRecordSize);
    out_->write(record.data(), LayerHead::size);
    out_->write(image->encoded.data(), image->encoded.size());
    return out_->good() ? 1 : 0;
}

void vexil_gf_file::completeVolume_()
{
    if (std::fabs(head_.get<float>(kVolume)) >= 1e-6f)
        return;
    const int32_t resX = head_.get<int32_t>(kResX), resY = head_.get<int32_t>(kResY);
    const float edge = resX > 0 && resY > 0
                           ? std::min(head_.get<float>(kSizeY) / float(resY), head_.get<float>(kSizeX) / float(resX))
                           : 0.0f;
    const float thickness = head_.get<float>(kZThick);
    double sum = 0;
    for (const DatHead& entry : layer_table_)
        sum += double(entry.get<int32_t>(kEntryLitCount)) * edge * edge * thickness;
    head_.set<float>(kVolume, static_cast<float>(sum * 0.001));
    // The cost stays as the print summary gave it: a total, not a price per ml.
}

void vexil_gf_file::estimatePrintTime_()
{
    if (head_.get<int32_t>(kPrintTime) != 0 || !machine_ || !machine_->print_time_estimator)
        return;
    CalcTimePara para;
    para.bott_layers = static_cast<float>(head_.get<uint32_t>(kBottLayers));
    para.bott_time = head_.get<float>(kBottTime);
    para.layer_count = static_cast<uint32_t>(std::max(0, head_.get<int32_t>(kLayerCount)));
    para.exposure_time = head_.get<float>(kExposure);
    para.off_time = head_.get<float>(kOffTime);
    para.layer_thickness = head_.get<float>(kZThick);
    para.zup_height = head_.get<float>(kLiftHeight);
    para.zup_speed = head_.get<float>(kLiftSpeed) / 60;
    para.zdown_speed = head_.get<float>(kRetractSpeed) / 60;
    const int64_t seconds = machine_->print_time_estimator(para);
    head_.set<int32_t>(kPrintTime, static_cast<int32_t>(std::clamp<int64_t>(seconds, 0, INT32_MAX)));
}

int vexil_gf_file::write_tails()
{
    completeVolume_();
    estimatePrintTime_();
    const int head = write_file_header();
    const int tables = write_layers_paras();
    return head && tables ? 1 : 0;
}

/*
 * Converts between the records of a slice file and the JSON texts and images its callers use. For
 * reading, the head comes first, since its offsets locate the previews, parameters and layer
 * tables, and its counts size those tables; layer images are then fetched one at a time. For
 * writing, the set methods fill the same records, and the head, previews, parameters and tables go
 * out before the layer blocks. The blocks' offsets and sizes are known only once they are written,
 * so write_tails puts out the head and tables a second time.
 */
#include "formats/lumora_file_base.h"

#include "driver/MachinePrintInfo.h"
#include "formats/CalcTimePara.h"
#include "formats/LumoraDefaults.h"
#include "formats/LumoraFieldIo.h"

#include <cmath>

namespace {

// The later section offsets are added up from this one in set_machine_resin_paras. The reader does
// not use it and goes by the offsets stored in the head.
constexpr uint32_t kPreview1Offset = 112;
// A preview run of two 16-bit words covers at most 4096 pixels, so a byte
// of preview data describes at most 1024 of them.
constexpr uint64_t kMaxPreviewPixelsPerByte = 1024;
// Larger resolutions than this are taken for a damaged head.
constexpr uint32_t kMaxResolution = 65535;

} // namespace

lumora_file_base::lumora_file_base() : LumoraFileCommon("lumoraImg", "lumoraPrevImg") {}
lumora_file_base::~lumora_file_base() = default;

// Counts the tables that exist rather than trusting head_.anti_count, so a loop up to this value
// stays inside tables_.
int lumora_file_base::levels_() const
{
    return int(tables_.size());
}

// ---- what the writer wants ----

SlicedImageProperty lumora_file_base::get_slicedimage_property() const
{
    SlicedImageProperty p;
    p.width = int32_t(head_.res_x);
    p.height = int32_t(head_.res_y);
    p.line_bytes = LumoraDefaults::line_bytes(p.width);
    p.anti_count = int32_t(head_.anti_count);
    return p;
}

std::string lumora_file_base::get_print_info()
{
    MachinePrintInfo info;
    info.print_time = head_.print_time;
    info.volume = paras_.volume;
    info.cost = paras_.cost;
    info.currency = "$";
    return info.toJsonString();
}

// ---- reading ----

void lumora_file_base::reset_tables_()
{
    const uint32_t levels = head_.anti_count == 0 ? 1 : head_.anti_count;
    tables_.assign(levels, std::vector<LumoraLayersDef::LayerHeader>(head_.layer_count));
}

// Counts must fit into the file: every level's table of every layer lies in
// it, and the layer images must be of a size a printer can have.
int lumora_file_base::read_file_header()
{
    if (!streams_.reader) return 1;
    streams_.reader->seek(0);
    head_ = LumoraFileHead();
    read_record(*streams_.reader, head_);
    if (head_.anti_count == 0) head_.anti_count = 1;
    // Widened to 64 bits before multiplying, since levels times layers can exceed 32 bits.
    const uint64_t table_bytes = uint64_t(head_.anti_count) * head_.layer_count * LumoraLayersDef::LayerHeader::kSize;
    // The level count is also checked by itself: with layer_count 0, table_bytes is 0 and would
    // fit any file, yet reset_tables_ would still create a table for each level claimed.
    const bool sane = streams_.read_ok() && head_.res_x <= kMaxResolution && head_.res_y <= kMaxResolution &&
                      uint64_t(head_.anti_count) * LumoraLayersDef::LayerHeader::kSize <= uint64_t(streams_.reader->size()) &&
                      streams_.fits(head_.tables_offset, table_bytes);
    if (!sane) {
        // With no layers and no tables, a refused head makes get_layers_count give 0 and
        // get_layer_image_buffer give null.
        head_.layer_count = 0;
        tables_.clear();
        return 0;
    }
    reset_tables_();
    return 1;
}

// The size and data range from the preview head are checked before any memory is reserved for the
// data. The pixel limit ties the claimed size to the bytes present: 100 bytes can describe at most
// 102400 pixels, so a 400 by 300 preview (120000) with that little data is refused. A refused
// preview is reset to an empty one.
bool lumora_file_base::read_preview_(LumoraPreviewHead& preview, uint32_t offset)
{
    streams_.reader->seek(offset);
    preview = LumoraPreviewHead();
    read_record(*streams_.reader, preview);
    const uint64_t pixels = uint64_t(preview.width) * preview.height;
    if (!streams_.read_ok() || !streams_.fits(preview.data_offset, preview.data_size) ||
        !PrevImage::acceptableSize(preview.width, preview.height) ||
        pixels > kMaxPreviewPixelsPerByte * preview.data_size) {
        preview = LumoraPreviewHead();
        return false;
    }
    preview.data.resize(preview.data_size);
    streams_.reader->seek(preview.data_offset);
    streams_.reader->read(preview.data.data(), preview.data.size());
    return streams_.read_ok();
}

int lumora_file_base::read_preview_image()
{
    if (!streams_.reader) return 1;
    // Both results are taken before they are combined, so the second preview is still read when
    // the first is refused.
    const bool first = read_preview_(preview1_, head_.preview1_offset);
    const bool second = read_preview_(preview2_, head_.preview2_offset);
    return first && second ? 1 : 0;
}

int lumora_file_base::read_sliced_paras()
{
    // Up to version 1 the parameter block is not looked for: paras_ stays as it is and the call
    // counts as a success.
    if (!streams_.reader || head_.version <= 1) return 1;
    streams_.reader->seek(head_.paras_offset);
    read_record(*streams_.reader, paras_);
    return streams_.read_ok() ? 1 : 0;
}

// Fills the tables that read_file_header sized, so it must run after it. The records lie one after
// another, with all layers of level 0 first, then all layers of level 1, and so on; swapping the
// loops would assign them to the wrong levels.
int lumora_file_base::read_layers_paras()
{
    if (!streams_.reader) return 1;
    streams_.reader->seek(head_.tables_offset);
    for (auto& table : tables_)
        for (auto& record : table) read_record(*streams_.reader, record);
    return streams_.read_ok() ? 1 : 0;
}

std::string lumora_file_base::get_machine_jsonstr()
{
    machine_ = std::make_shared<MachineLcd>(LumoraDefaults::machine());
    machine_->key_suffix = suffix_;
    machine_->key_image_format = "lumoraImg";
    machine_->res_x = int32_t(head_.res_x);
    machine_->res_y = int32_t(head_.res_y);
    machine_->print_xsize = head_.print_xsize;
    machine_->print_ysize = head_.print_ysize;
    machine_->print_zsize = head_.print_zsize;
    return machine_->toJsonString();
}

std::string lumora_file_base::get_sliced_paras_jsonstr()
{
    resin_ = std::make_shared<ResinPara>(LumoraDefaults::resin());
    MachineSlicePara& s = resin_->slicepara;
    s.zthick = head_.layer_height;
    s.exposure_time = head_.exposure_time;
    s.off_time = head_.off_time;
    s.bott_time = head_.bott_exposure_time;
    s.bott_layers = head_.bott_layers;
    s.zup_height = paras_.lift_height;
    // The file's speeds are 60 times those in the JSON: a stored 180 is reported as 3.
    // set_machine_resin_paras multiplies by the same factor.
    s.zup_speed = paras_.lift_speed / 60.0f;
    s.zdown_speed = paras_.retract_speed / 60.0f;
    s.anti_count = int32_t(head_.anti_count);
    return resin_->toJsonString();
}

std::string lumora_file_base::get_layers_paras_jsonstr()
{
    layers_ = std::make_shared<MachineLayersPara>();
    const auto& table = tables_.empty() ? std::vector<LumoraLayersDef::LayerHeader>() : tables_[0];
    layers_->count = int32_t(table.size());
    // Starting one layer height below zero gives the first layer, stored at z 0, a full thickness.
    // With a height of 0.05 and stored z values 0, 0.05 and 0.15, the thicknesses come out as
    // 0.05, 0.05 and 0.1.
    float previous_z = -head_.layer_height;
    for (std::size_t i = 0; i < table.size(); ++i) {
        MachineLayersPara::LayerPara p;
        p.layer_index = int32_t(i);
        p.zup_height = paras_.lift_height;
        p.zup_speed = paras_.lift_speed / 60.0f;
        p.exposure_time = table[i].exposure_time;
        p.layer_thickness = table[i].z - previous_z;
        p.layer_minheight = table[i].z;
        previous_z = table[i].z;
        layers_->paras.push_back(p);
    }
    return layers_->toJsonString();
}

std::shared_ptr<PrevImage> lumora_file_base::get_preview_image_buffer(int pixelOrder)
{
    return make_preview_(preview1_.width, preview1_.height, pixelOrder, preview1_.data);
}

// All levels of the layer, level 0 first, one after the other.
std::shared_ptr<SlicedImage> lumora_file_base::get_layer_image_buffer(int index)
{
    if (!streams_.reader || index < 0 || uint32_t(index) >= head_.layer_count || tables_.empty()) return nullptr;
    auto image = LumoraDefaults::new_layer_image("lumoraImg");
    if (!image) return nullptr;
    image->layer_index = index;
    image->property = get_slicedimage_property();
    image->property.anti_count = levels_();
    image->encoded.clear();
    image->anti_headers.clear();
    for (int l = 0; l < levels_(); ++l) {
        const LumoraLayersDef::LayerHeader& record = tables_[std::size_t(l)][std::size_t(index)];
        // Checked before the buffer grows, so a damaged size cannot reserve more memory than the
        // file has bytes.
        if (!streams_.fits(record.data_offset, record.data_size)) return nullptr;
        const std::size_t at = image->encoded.size();
        // The offset is relative to the joined buffer, not to the file. For levels of 300 and 200
        // bytes the headers get offsets 0 and 300.
        image->anti_headers.push_back({l, int32_t(at), int32_t(record.data_size), int32_t(record.lit_count)});
        image->encoded.resize(at + record.data_size);
        streams_.reader->seek(record.data_offset);
        streams_.reader->read(image->encoded.data() + at, record.data_size);
        if (!streams_.read_ok()) return nullptr;
    }
    image->property.lit_count = image->anti_headers[0].lit_count;
    return image;
}

int lumora_file_base::get_layers_count() const
{
    return int(head_.layer_count);
}

// ---- writing ----

int lumora_file_base::set_machine_resin_paras(const std::string& machineJson, const std::string& resinJson)
{
    if (!take_machine_and_resin_(machineJson, resinJson)) return 0;

    const MachineSlicePara& s = resin_->slicepara;
    take_exposures_(head_, s);
    head_.anti_count = s.anti_count > 0 ? uint32_t(s.anti_count) : 0;
    paras_.lift_height = s.zup_height;
    paras_.lift_speed = s.zup_speed * 60.0f;
    paras_.retract_speed = s.zdown_speed * 60.0f;

    const MachineLcd& m = *machine_;
    head_.magic = LumoraFileHead::kMagic;
    head_.version = 2;
    head_.res_x = m.res_x > 0 ? uint32_t(m.res_x) : 0;
    head_.res_y = m.res_y > 0 ? uint32_t(m.res_y) : 0;
    // The pixel size is scaled by 0.001: 1440 pixels of size 50 give a width of 72.
    head_.print_xsize = float(double(float(m.res_x) * m.xy_pixel) * 0.001);
    head_.print_ysize = float(double(float(m.res_y) * m.xy_pixel) * 0.001);
    head_.print_zsize = m.print_zsize;
    head_.reserved_20 = head_.reserved_24 = head_.reserved_28 = 0;
    head_.reserved_100 = head_.reserved_104 = head_.reserved_108 = 0;
    head_.preview1_offset = kPreview1Offset;
    head_.preview2_offset = kPreview1Offset + LumoraPreviewHead::kSize + uint32_t(preview1_.data.size());
    head_.paras_offset = head_.preview2_offset + LumoraPreviewHead::kSize + uint32_t(preview2_.data.size());
    head_.paras_size = LumoraPrintParas::kSize;
    head_.tables_offset = head_.paras_offset + LumoraPrintParas::kSize;
    head_.mode_word = 1;
    head_.level_word_a = head_.level_word_b = 255;
    return 1;
}

// Both preview sections get the same size and the same encoded bytes. Negative dimensions become
// 0, and data_size is kept equal to the length of the data that write_preview_ puts out.
int lumora_file_base::set_preview_image_buffer(std::shared_ptr<PrevImage> preview)
{
    if (!preview) return 0;
    for (LumoraPreviewHead* p : {&preview1_, &preview2_}) {
        p->width = preview->property.width > 0 ? uint32_t(preview->property.width) : 0;
        p->height = preview->property.height > 0 ? uint32_t(preview->property.height) : 0;
        p->data = preview->encoded;
        p->data_size = uint32_t(p->data.size());
    }
    return 1;
}

// Every level's table gets the same records; entries of the list replace a
// record's height step and exposure.
int lumora_file_base::set_layers_paras(const std::string& layersJson)
{
    layers_ = std::make_shared<MachineLayersPara>();
    if (!take_layers_text_(*layers_, layersJson)) return 0;
    head_.layer_count = uint32_t(layers_->count);
    reset_tables_();
    for (auto& table : tables_) {
        float z = 0.0f;
        for (std::size_t i = 0; i < table.size(); ++i) {
            if (i > 0) z += head_.layer_height;
            table[i].z = z;
            // With 5 bottom layers, indices 0 to 4 get the bottom exposure and index 5 is the
            // first with the normal one.
            table[i].exposure_time = i < head_.bott_layers ? head_.bott_exposure_time : head_.exposure_time;
            table[i].off_time = head_.off_time;
        }
        for (const MachineLayersPara::LayerPara& p : layers_->paras) {
            if (p.layer_index < 0 || uint32_t(p.layer_index) >= head_.layer_count) continue;
            const std::size_t i = std::size_t(p.layer_index);
            // The step is added to the z that the layer below holds at this moment, so an entry
            // for layer 4 takes in a change to layer 3 only if that one came earlier in the list.
            // Layer 0 builds on minus one layer height, the counterpart of
            // get_layers_paras_jsonstr: a thickness equal to the layer height puts it at z 0.
            table[i].z = (i == 0 ? -head_.layer_height : table[i - 1].z) + p.layer_thickness;
            table[i].exposure_time = p.exposure_time;
        }
    }
    return 1;
}

int lumora_file_base::set_print_info(const std::string& printJson)
{
    MachinePrintInfo info;
    if (!take_text_(info, printJson)) return 0;
    head_.print_time = info.print_time;
    // The same figure goes into volume and weight; write_tails keeps the two equal as well.
    paras_.volume = paras_.weight = info.volume;
    paras_.cost = info.cost;
    return 1;
}

int lumora_file_base::write_file_header()
{
    if (!streams_.writer) return 0;
    streams_.writer->seek(0);
    write_record(*streams_.writer, head_);
    if (head_.anti_count == 0) head_.anti_count = 1;
    return streams_.write_result();
}

void lumora_file_base::write_preview_(LumoraPreviewHead& preview, uint32_t offset)
{
    streams_.writer->seek(offset);
    // The data follows directly after the preview head, so its offset can be worked out and must
    // be set before the head itself is written.
    preview.data_offset = uint32_t(streams_.writer->tell()) + LumoraPreviewHead::kSize;
    write_record(*streams_.writer, preview);
    streams_.writer->write(preview.data.data(), preview.data.size());
}

int lumora_file_base::write_preview_image()
{
    if (!streams_.writer) return 0;
    write_preview_(preview1_, head_.preview1_offset);
    write_preview_(preview2_, head_.preview2_offset);
    return streams_.write_result();
}

// Must run before the first layer image, as it takes up the room for the tables and leaves the
// writer at their end, where the blocks start. write_tails calls it again when the records hold
// their final offsets.
int lumora_file_base::write_layers_paras()
{
    if (!streams_.writer) return 0;
    streams_.writer->seek(head_.paras_offset);
    write_record(*streams_.writer, paras_);
    streams_.writer->seek(head_.tables_offset);
    for (auto& table : tables_)
        for (auto& record : table) write_record(*streams_.writer, record);
    return streams_.write_result();
}

// The blocks follow whatever was written last; an image that is not of the
// writer's size, or lacks one of its levels, is refused.
int lumora_file_base::write_layer_image(std::shared_ptr<SlicedImage> image, int index)
{
    if (!streams_.writer || !image || index < 0 || uint32_t(index) >= head_.layer_count || tables_.empty()) return 0;
    if (image->property.width != int32_t(head_.res_x) || image->property.height != int32_t(head_.res_y)) return 0;
    if (image->anti_headers.size() < tables_.size()) return 0;
    // All levels are checked before the first is written, so an image refused here leaves both the
    // file and the tables unchanged. The sum is taken in 64 bits so that it cannot wrap.
    for (std::size_t l = 0; l < tables_.size(); ++l) {
        const SlicedAntiHeader& level = image->anti_headers[l];
        if (level.offset < 0 || level.byte_count < 0 ||
            uint64_t(level.offset) + uint64_t(level.byte_count) > image->encoded.size())
            return 0;
    }
    for (std::size_t l = 0; l < tables_.size(); ++l) {
        const SlicedAntiHeader& level = image->anti_headers[l];
        const int64_t at = streams_.writer->tell();
        // Offsets are stored in 32 bits, so a block starting beyond that range could not be found
        // again.
        if (at < 0 || at > int64_t(UINT32_MAX)) return 0;
        LumoraLayersDef::LayerHeader& record = tables_[l][std::size_t(index)];
        // Only the table in memory changes here; the record reaches the file through write_tails.
        record.data_offset = uint32_t(at);
        record.data_size = uint32_t(level.byte_count);
        record.lit_count = uint32_t(level.lit_count);
        record.reserved[0] = 0;
        streams_.writer->write(image->encoded.data() + level.offset, uint64_t(level.byte_count));
    }
    return streams_.write_result();
}

// Completes a missing volume (the cost given stays) and print time, then
// rewrites what depends on the written layers.
int lumora_file_base::write_tails()
{
    if (!streams_.writer) return 0;
    if (std::fabs(paras_.volume) < 1e-6f) {
        double lit = 0.0;
        if (!tables_.empty())
            for (const auto& record : tables_[0]) lit += double(record.lit_count);
        const float pixel_area = head_.res_x && head_.res_y
                                     ? (head_.print_xsize / float(head_.res_x)) * (head_.print_ysize / float(head_.res_y))
                                     : 0.0f;
        // One million lit pixels of 0.05 by 0.05 at a layer height of 0.05 give 1000000 * 0.05 *
        // 0.0025 * 0.001 = 0.125. Only level 0 is counted, so further levels do not add the same
        // area again.
        paras_.volume = paras_.weight = float(lit * double(head_.layer_height) * double(pixel_area) * 0.001);
    }
    if (head_.print_time == 0) {
        CalcTimePara para;
        para.bott_layers = float(head_.bott_layers);
        para.bott_time = head_.bott_exposure_time;
        para.layer_count = head_.layer_count;
        para.exposure_time = head_.exposure_time;
        para.off_time = head_.off_time;
        para.layer_thickness = head_.layer_height;
        para.zup_height = paras_.lift_height;
        // The estimate takes speeds in the JSON's scale, so the stored ones are divided by 60
        // again.
        para.zup_speed = paras_.lift_speed / 60.0f;
        para.zdown_speed = paras_.retract_speed / 60.0f;
        head_.print_time = LumoraDefaults::estimate(para);
    }
    return write_file_header() && write_layers_paras() ? 1 : 0;
}

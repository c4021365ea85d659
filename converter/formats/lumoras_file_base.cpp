/*
 * Reads and writes a slice file whose sections follow one another without stored offsets, so each
 * step starts where the one before it ended. The order is the tag and head, the preview, the layer
 * count, then each layer's record directly followed by its data. Reading and writing both have to
 * go through these steps in that order, passing the positions on in preview_offset_ and
 * preview_end_. Once the layers are out, write_tails rewrites the head alone, as that is where the
 * volume is kept.
 */
#include "formats/lumoras_file_base.h"

#include "driver/MachinePrintInfo.h"
#include "formats/CalcTimePara.h"
#include "formats/LumoraDefaults.h"
#include "formats/LumoraFieldIo.h"

#include <cmath>

namespace {

// The format stores neither resolution nor level count.
constexpr uint32_t kDefaultResX = 1440, kDefaultResY = 2560;
const unsigned char kTag[2] = {0x00, 0x31};

} // namespace

lumoras_file_base::lumoras_file_base() : LumoraFileCommon("lumorasImg", "lumorasPrevImg") {}
lumoras_file_base::~lumoras_file_base() = default;

// ---- what the writer wants ----

SlicedImageProperty lumoras_file_base::get_slicedimage_property() const
{
    SlicedImageProperty p;
    p.width = int32_t(res_x_);
    p.height = int32_t(res_y_);
    p.line_bytes = LumoraDefaults::line_bytes(p.width);
    p.anti_count = int32_t(anti_count_);
    return p;
}

// The format keeps no cost: a file read reports none, a writer the cost it
// was given.
std::string lumoras_file_base::get_print_info()
{
    MachinePrintInfo info;
    info.print_time = print_time_;
    info.volume = float(head_.volume);
    info.cost = cost_;
    info.currency = "$";
    return info.toJsonString();
}

// Shared by the reader and the writer. It counts records_, so these must be in place before the
// call. Speeds go in as the head holds them, in the same scale as the JSON.
uint32_t lumoras_file_base::estimate_print_time_() const
{
    CalcTimePara para;
    para.bott_layers = float(head_.bott_layers);
    para.bott_time = float(head_.bott_exposure_time);
    para.layer_count = uint32_t(records_.size());
    para.exposure_time = float(head_.exposure_time);
    para.off_time = float(head_.off_time);
    para.layer_thickness = float(head_.layer_height);
    para.zup_height = float(head_.lift_height);
    para.zup_speed = float(head_.lift_speed);
    para.zdown_speed = float(head_.retract_speed);
    return LumoraDefaults::estimate(para);
}

// ---- reading ----

int lumoras_file_base::read_file_header()
{
    if (!streams_.reader) return 1;
    auto& in = *streams_.reader;
    in.seek(0);
    uint32_t tag_length = 0;
    in.read(tag_length);
    // The tag begins after its own 4-byte length. Checking the range first keeps a damaged length
    // from reserving more memory than the file could fill.
    if (!streams_.read_ok() || !streams_.fits(4, tag_length)) return 0;
    tag_.assign(tag_length, 0);
    in.read(tag_.data(), tag_.size());
    head_ = LumorasFileHead();
    read_record(in, head_);
    // What the file does not hold is reset, so that values from a file handled earlier do not
    // carry over. The print time is worked out again in read_layers_paras.
    print_time_ = 0;
    cost_ = 0;
    res_x_ = kDefaultResX;
    res_y_ = kDefaultResY;
    anti_count_ = 1;
    // The tag's length can vary, so the start of the preview is known only after the head has been
    // read.
    preview_offset_ = uint32_t(in.position());
    return streams_.read_ok() ? 1 : 0;
}

// Has to run even if the preview itself is not wanted, because the layer records are found through
// preview_end_, which is set here.
int lumoras_file_base::read_preview_image()
{
    if (!streams_.reader) return 1;
    auto& in = *streams_.reader;
    in.seek(preview_offset_);
    preview_ = LumorasPreviewHead();
    read_record(in, preview_);
    preview_data_offset_ = uint32_t(in.position());
    // The preview head gives no byte count, so the size comes from the dimensions at two bytes a
    // pixel: 400 by 300 needs 240000 bytes.
    const uint64_t size = uint64_t(preview_.width) * preview_.height * 2;
    if (!streams_.read_ok() || !PrevImage::acceptableSize(preview_.width, preview_.height) ||
        !streams_.fits(preview_data_offset_, size)) {
        preview_ = LumorasPreviewHead();
        preview_pixels_.clear();
        return 0;
    }
    preview_data_size_ = uint32_t(size);
    preview_pixels_.resize(std::size_t(size));
    in.read(preview_pixels_.data(), preview_pixels_.size());
    preview_end_ = uint32_t(in.position());
    return streams_.read_ok() ? 1 : 0;
}

int lumoras_file_base::read_sliced_paras()
{
    return 1;
}

// The layer count sits where the preview ended; every record must lie
// inside the file.
int lumoras_file_base::read_layers_paras()
{
    if (!streams_.reader) return 1;
    auto& in = *streams_.reader;
    in.seek(preview_end_);
    uint32_t count = 0;
    in.read(count);
    const uint64_t start = in.position();
    // Each layer takes up at least its record, so a count whose bare records would not fit is
    // refused before memory is reserved for them.
    if (!streams_.read_ok() || !streams_.fits(start, uint64_t(count) * LumorasLayersDef::LayerHeader::kSize)) {
        records_.clear();
        return 0;
    }
    records_.assign(count, LumorasLayersDef::LayerHeader());
    uint64_t at = start;
    for (auto& record : records_) {
        // The next record's place depends on this one's data length, so the list can only be
        // walked from the start. A record with 800 bits is followed by 100 bytes of data, and the
        // next one begins right after those.
        in.seek(at);
        record.record_offset = uint32_t(at);
        read_record(in, record);
        record.data_offset = uint32_t(in.position());
        record.record_size = record.bits / 8 + LumorasLayersDef::LayerHeader::kSize;
        record.lit_count = record.lit_count_found;
        if (!streams_.read_ok() || !streams_.fits(at, record.record_size)) {
            // One bad record drops the whole list, so no partly read set of layers is left behind.
            records_.clear();
            return 0;
        }
        at += record.record_size;
    }
    // The estimate needs the number of layers, which is known only now.
    print_time_ = estimate_print_time_();
    return 1;
}

std::string lumoras_file_base::get_machine_jsonstr()
{
    machine_ = std::make_shared<MachineLcd>(LumoraDefaults::machine());
    machine_->key_suffix = suffix_;
    machine_->key_image_format = "lumorasImg";
    machine_->res_x = int32_t(res_x_);
    machine_->res_y = int32_t(res_y_);
    // With the default 1440 by 2560 pixels and a pixel size of 50, this gives 72 by 128.
    machine_->print_xsize = float(double(res_x_) * head_.pixel_size * 0.001);
    machine_->print_ysize = float(double(res_y_) * head_.pixel_size * 0.001);
    return machine_->toJsonString();
}

std::string lumoras_file_base::get_sliced_paras_jsonstr()
{
    resin_ = std::make_shared<ResinPara>(LumoraDefaults::resin());
    MachineSlicePara& s = resin_->slicepara;
    s.zthick = float(head_.layer_height);
    s.exposure_time = float(head_.exposure_time);
    s.off_time = float(head_.off_time);
    s.bott_time = float(head_.bott_exposure_time);
    s.bott_layers = head_.bott_layers;
    s.zup_height = float(head_.lift_height);
    s.zup_speed = float(head_.lift_speed);
    s.zdown_speed = float(head_.retract_speed);
    s.anti_count = int32_t(anti_count_);
    return resin_->toJsonString();
}

std::string lumoras_file_base::get_layers_paras_jsonstr()
{
    layers_ = std::make_shared<MachineLayersPara>();
    layers_->count = int32_t(records_.size());
    float height = 0.0f;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        MachineLayersPara::LayerPara p;
        p.layer_index = int32_t(i);
        p.zup_height = float(head_.lift_height);
        p.zup_speed = float(head_.lift_speed);
        p.exposure_time = float(i < head_.bott_layers ? head_.bott_exposure_time : head_.exposure_time);
        p.layer_thickness = float(head_.layer_height);
        // Taken before the thickness is added, so the first layer starts at 0 and the third at two
        // layer heights.
        p.layer_minheight = height;
        height += p.layer_thickness;
        layers_->paras.push_back(p);
    }
    return layers_->toJsonString();
}

std::shared_ptr<PrevImage> lumoras_file_base::get_preview_image_buffer(int pixelOrder)
{
    return make_preview_(preview_.width, preview_.height, pixelOrder, preview_pixels_);
}

// The block comes back as it was stored, including the four size bytes that the codec checks when
// decoding. The format has one block per layer, so a single header at offset 0 covers all of it.
std::shared_ptr<SlicedImage> lumoras_file_base::get_layer_image_buffer(int index)
{
    if (!streams_.reader || index < 0 || std::size_t(index) >= records_.size()) return nullptr;
    auto image = LumoraDefaults::new_layer_image("lumorasImg");
    if (!image) return nullptr;
    const LumorasLayersDef::LayerHeader& record = records_[std::size_t(index)];
    image->layer_index = index;
    image->property = get_slicedimage_property();
    if (image->property.anti_count == 0) image->property.anti_count = 1;
    image->property.lit_count = int32_t(record.lit_count);
    const uint32_t bytes = record.bits / 8;
    // Checked before the buffer is sized from the record's bit count.
    if (!streams_.fits(record.data_offset, bytes)) return nullptr;
    image->anti_headers.assign(1, SlicedAntiHeader{0, 0, int32_t(bytes), int32_t(record.lit_count)});
    image->encoded.assign(bytes, 0);
    streams_.reader->seek(record.data_offset);
    streams_.reader->read(image->encoded.data(), bytes);
    return streams_.read_ok() ? image : nullptr;
}

int lumoras_file_base::get_layers_count() const
{
    return int(records_.size());
}

// ---- writing ----

int lumoras_file_base::set_machine_resin_paras(const std::string& machineJson, const std::string& resinJson)
{
    if (!take_machine_and_resin_(machineJson, resinJson)) return 0;
    const MachineSlicePara& s = resin_->slicepara;
    take_exposures_(head_, s);
    // A level count of 0 would leave every pixel unlit: it means one level,
    // as it does for the reader.
    anti_count_ = s.anti_count > 0 ? uint32_t(s.anti_count) : 1;
    head_.lift_height = s.zup_height;
    head_.lift_speed = s.zup_speed;
    head_.retract_speed = s.zdown_speed;
    res_x_ = machine_->res_x > 0 ? uint32_t(machine_->res_x) : 0;
    res_y_ = machine_->res_y > 0 ? uint32_t(machine_->res_y) : 0;
    head_.pixel_size = machine_->xy_pixel;
    return 1;
}

int lumoras_file_base::set_preview_image_buffer(std::shared_ptr<PrevImage> preview)
{
    if (!preview) return 0;
    preview_.width = preview->property.width > 0 ? uint32_t(preview->property.width) : 0;
    preview_.height = preview->property.height > 0 ? uint32_t(preview->property.height) : 0;
    preview_pixels_ = preview->encoded;
    preview_data_size_ = uint32_t(preview_pixels_.size());
    return 1;
}

// Every layer shares the head's values; only the count is taken.
int lumoras_file_base::set_layers_paras(const std::string& layersJson)
{
    layers_ = std::make_shared<MachineLayersPara>();
    if (!take_layers_text_(*layers_, layersJson)) return 0;
    // Only the number of records matters at this point; write_layer_image fills each one as its
    // image arrives.
    records_.assign(std::size_t(layers_->count), LumorasLayersDef::LayerHeader());
    return 1;
}

int lumoras_file_base::set_print_info(const std::string& printJson)
{
    MachinePrintInfo info;
    if (!take_text_(info, printJson)) return 0;
    head_.volume = info.volume;
    print_time_ = info.print_time;
    cost_ = info.cost;
    return 1;
}

// Called at the start and again by write_tails. The second pass must take up exactly as many bytes
// as the first, or it would run into the preview; the tag is therefore set to the same bytes both
// times.
void lumoras_file_base::write_head_()
{
    auto& out = *streams_.writer;
    out.seek(0);
    tag_.assign(kTag, kTag + sizeof kTag);
    out.write(uint32_t(tag_.size()));
    out.write(tag_.data(), tag_.size());
    write_record(out, head_);
}

int lumoras_file_base::write_file_header()
{
    if (!streams_.writer) return 0;
    write_head_();
    // The writer now stands behind the head, which is where the preview goes.
    preview_offset_ = uint32_t(streams_.writer->tell());
    return streams_.write_result();
}

// The pixel words go out as they lie in memory, low byte first.
int lumoras_file_base::write_preview_image()
{
    if (!streams_.writer) return 0;
    const uint64_t needed = uint64_t(preview_.width) * preview_.height * 2;
    // Fewer pixel bytes than the dimensions call for would make the reader take layer data for
    // pixels. Surplus bytes are left out below for the same reason: the reader expects the layer
    // count right after width * height * 2 bytes.
    if (preview_pixels_.size() < needed) return 0;
    auto& out = *streams_.writer;
    out.seek(preview_offset_);
    preview_.word_42 = 42;
    preview_.word_10 = 10;
    write_record(out, preview_);
    preview_data_offset_ = uint32_t(out.tell());
    preview_data_size_ = uint32_t(needed);
    out.write(preview_pixels_.data(), needed);
    preview_end_ = uint32_t(out.tell());
    return streams_.write_result();
}

// Writes just the count, at the writer's current position, so it must directly follow
// write_preview_image and come before the first layer image.
int lumoras_file_base::write_layers_paras()
{
    if (!streams_.writer) return 0;
    streams_.writer->write(uint32_t(records_.size()));
    return streams_.write_result();
}

// Records follow one another in index order; an image of another size than
// the writer's is refused.
int lumoras_file_base::write_layer_image(std::shared_ptr<SlicedImage> image, int index)
{
    if (!streams_.writer || !image || index < 0 || std::size_t(index) >= records_.size()) return 0;
    if (image->property.width != int32_t(res_x_) || image->property.height != int32_t(res_y_)) return 0;
    if (image->anti_headers.empty()) return 0;
    const SlicedAntiHeader& level = image->anti_headers[0];
    // The length is stored in bits in a 32-bit field, so a block may have at most 536870911 bytes.
    if (level.offset < 0 || level.byte_count < 0 ||
        uint64_t(level.offset) + uint64_t(level.byte_count) > image->encoded.size() ||
        uint64_t(level.byte_count) * 8 > UINT32_MAX)
        return 0;
    auto& out = *streams_.writer;
    const int64_t at = out.tell();
    if (at < 0 || at > int64_t(UINT32_MAX)) return 0;

    LumorasLayersDef::LayerHeader& record = records_[std::size_t(index)];
    record.record_offset = uint32_t(at);
    // Both lit counts are set: lit_count is the one that write_tails and get_layer_image_buffer
    // use, and read_layers_paras fills it from lit_count_found.
    record.lit_count = record.lit_count_found = uint32_t(level.lit_count);
    record.word_2 = 0;
    record.res_x = res_x_;
    record.res_y = res_y_;
    record.bits = uint32_t(level.byte_count) * 8;
    record.record_size = uint32_t(level.byte_count) + LumorasLayersDef::LayerHeader::kSize;
    write_record(out, record);
    // Known only after the record is out; the reader takes the same position after reading it.
    record.data_offset = uint32_t(out.tell());
    out.write(image->encoded.data() + level.offset, uint64_t(level.byte_count));
    return streams_.write_result();
}

// Runs after the last layer image, since a missing volume is summed from the lit counts of all
// records. The layer records are already complete in the file and are not written again.
int lumoras_file_base::write_tails()
{
    if (!streams_.writer) return 0;
    if (std::fabs(head_.volume) < 1e-6) {
        // A pixel size of 50 becomes 0.05, so one million lit pixels at a layer height of 0.05
        // give 0.05 * 0.05 * 0.05 * 1000000 * 0.001 = 0.125.
        const double pixel = head_.pixel_size * 0.001;
        double sum = 0.0;
        for (const auto& record : records_) sum += pixel * pixel * head_.layer_height * double(record.lit_count);
        head_.volume = sum * 0.001;
    }
    // The time does not go into the file; it is kept for get_print_info, and a reader estimates it
    // anew.
    if (print_time_ == 0) print_time_ = estimate_print_time_();
    write_head_();
    return streams_.write_result();
}

/*
 * Turns small print jobs into seed files by driving the converter's writers. A job's printer and
 * sizes become JSON texts for machine, resin and layers; the writer takes these and a preview,
 * then receives generated layer pictures and fills a memory stream, whose bytes go to the target's
 * folder. The formats get variants of one default job, such as no layers or odd sizes. The first
 * failure stops further seeds and leaves the files already written.
 */
#include "seeds/SliceSeeds.h"

#include "driver/CreateInstance.h"
#include "driver/LumoraMachines.h"
#include "driver/LumoraResins.h"
#include "driver/MachineLayersPara.h"
#include "driver/MachinePrintInfo.h"
#include "driver/RawPictures.h"
#include "formats/sliced_file_interface.h"
#include "seeds/SeedFolder.h"

#include <memory>
#include <sstream>
#include <vector>

namespace {

// A small print job: a few layers of a block that moves, a striped preview.
struct Job
{
    // Must be a key of the machine map, since at() throws for an unknown name.
    std::string printer = "Kestrano Lumora Tovern";
    int width = 24;
    int height = 16;
    int layers = 3;
    int previewWidth = 8;
    int previewHeight = 6;
    bool staged = false;
};

std::string machineText(const Job& job)
{
    // A copy, so the small resolution does not reach the shared machine map.
    MachineLcd row = LumoraMachineMap.at(job.printer);
    row.res_x = job.width;
    row.res_y = job.height;
    return row.toJsonString();
}

std::string resinText(const Job& job)
{
    ResinPara resin;
    resin.property = BasicResinProperty;
    // The resin map is looked up by the name stored in the machine row, not by the job's printer
    // text, hence the double lookup.
    resin.slicepara = LumoraBasicResinMap.at(LumoraMachineMap.at(job.printer).name);
    if (job.staged) {
        resin.slice_extpara.multi_state_used = 1;
        resin.slice_extpara.transition_layercount = 1;
        resin.slice_extpara.multi_state_paras = {{1, 1, 2}, {4, 3, 4}, {1.5f, 1, 2}, {3.5f, 3, 4}};
    }
    return resin.toJsonString();
}

std::string layersText(const Job& job)
{
    MachineLayersPara layers;
    layers.count = job.layers;
    // Only the first layer gets 30.0, later ones 2.5; the last value climbs 0, 0.05, 0.10 for
    // three layers. A job without layers yields an empty list.
    for (int i = 0; i < job.layers; ++i)
        layers.paras.push_back({i, 6, 3, i < 1 ? 30.0f : 2.5f, 0.05f, 0.05f * float(i)});
    return layers.toJsonString();
}

// The block loses its first row and last column with each layer, so consecutive pictures differ.
// At 24 x 16, layer 0 fills rows 2 to 13 and columns 3 to 20, layer 1 rows 3 to 13 and columns 3
// to 19. Column 3 is 128, the rest 255. At 13 x 5, layer 1 has no rows left and stays blank.
std::vector<unsigned char> layerPixels(const Job& job, const SlicedImageProperty& p, int layer)
{
    std::vector<unsigned char> raw(RawPictures::layerBytes(p), 0);
    for (int y = 2 + layer; y < job.height - 2; ++y)
        for (int x = 3; x < job.width - 3 - layer; ++x)
            raw[size_t(y) * size_t(p.line_bytes) + size_t(x)] = (unsigned char)(x == 3 ? 128 : 255);
    return raw;
}

bool setPreview(sliced_file_interface& writer, const std::string& machine, const Job& job)
{
    std::shared_ptr<PrevImage> preview = CreateInstance::newPrevImage(writer.get_previmage_info(machine));
    if (!preview)
        return false;
    preview->property = {job.previewWidth, job.previewHeight, 4 * job.previewWidth, 1};
    // Four bytes a pixel, all 255 at first; the loop then changes only the first byte of each
    // pixel, to 40 on every third one and 200 on the others. At 8 pixels wide the stripes shift
    // from row to row, at 3 wide they stand upright.
    std::vector<unsigned char> raw(size_t(4 * job.previewWidth * job.previewHeight), 255);
    for (size_t i = 0; i < raw.size(); i += 4)
        raw[i] = (unsigned char)((i / 4) % 3 == 0 ? 40 : 200);
    preview->Encoder(raw.data(), &preview->property);
    return writer.set_preview_image_buffer(preview) != 0;
}

// The job written by the writer made under key, in the order a conversion
// writes; empty when a step failed.
std::string writeJob(const std::string& key, const std::string& suffix, const Job& job)
{
    std::shared_ptr<sliced_file_interface> writer = CreateInstance::newSlicedFile(key);
    auto memory = std::make_shared<std::stringstream>();
    if (!writer || !writer->set_filemem(memory, suffix, 1))
        return std::string();
    const std::string machine = machineText(job);
    MachinePrintInfo print{0, 0, 0, "$"};
    if (!setPreview(*writer, machine, job) || !writer->set_machine_resin_paras(machine, resinText(job)) ||
        !writer->set_layers_paras(layersText(job)) || !writer->set_print_info(print.toJsonString()) ||
        !writer->write_file_header() || !writer->write_preview_image() || !writer->write_layers_paras())
        return std::string();
    const generate_imageinfo info = writer->get_layerimage_info(machine);
    for (int i = 0; i < job.layers; ++i) {
        std::shared_ptr<SlicedImage> layer = CreateInstance::newSlicedImage(info);
        if (!layer)
            return std::string();
        // Set before the pixels are made: layerPixels sizes its buffer and steps its rows by this
        // property, and Encoder receives it too.
        layer->property = writer->get_slicedimage_property();
        const std::vector<unsigned char> raw = layerPixels(job, layer->property, i);
        layer->Encoder(raw.data(), &layer->property);
        if (!writer->write_layer_image(layer, i))
            return std::string();
    }
    if (!writer->write_tails() || !writer->close_file())
        return std::string();
    return memory->str();
}

bool writeSeeds(const SeedFolder& folder, const std::string& key, const std::string& suffix,
                const std::vector<std::pair<std::string, Job>>& jobs)
{
    for (const auto& [name, job] : jobs) {
        const std::string bytes = writeJob(key, suffix, job);
        // An empty result means a failed step, so it is never saved as a seed.
        if (bytes.empty() || !folder.write(name + "." + suffix, bytes))
            return false;
    }
    return true;
}

// Changes its own copy, so the base job stays as it was for the next variant.
Job with(Job job, void (*change)(Job&))
{
    change(job);
    return job;
}

} // namespace

bool SliceSeeds::write(const std::string& root)
{
    const Job plain;
    const Job staged = with(plain, [](Job& j) { j.staged = true; });
    const Job empty = with(plain, [](Job& j) { j.layers = 0; });
    const Job odd = with(plain, [](Job& j) { j.width = 13; j.height = 5; j.layers = 2; j.previewWidth = 3; });

    bool written = writeSeeds(SeedFolder(root, "gf"), "gf", "gf",
                              {{"plain", plain}, {"staged", staged}, {"empty", empty}, {"odd", odd}});
    // One file of each version, named by the version's printers.
    const std::vector<std::pair<std::string, std::string>> versions = {
        {"Kestrano Lumora Tovern", "2.0"}, {"Kestrano Lumora Halvet", "2.0-qf0"},
        {"Kestrano Lumora Quillon", "2.3"}, {"Kestrano Lumora Bramwel", "2.4"},
        {"Kestrano Lumora Nebbet", "2.5"}};
    const SeedFolder qfs(root, "qfs");
    for (const auto& [printer, version] : versions) {
        Job job = plain;
        job.printer = printer;
        Job stagedJob = staged;
        stagedJob.printer = printer;
        // An exact match, so 2.0-qf0 takes the qf0Img writer like the later versions.
        const std::string key = version == "2.0" ? "qfsImg" : "qf0Img";
        std::vector<std::pair<std::string, Job>> jobs = {{version, job}};
        // Versions before 2.4 store no two-stage lift.
        if (version >= "2.4")
            jobs.emplace_back(version + "-staged", stagedJob);
        written = written && writeSeeds(qfs, key, "qfs", jobs);
    }
    written = written && writeSeeds(SeedFolder(root, "lumora"), "lumora", "lumora",
                                    {{"plain", plain}, {"empty", empty}, {"odd", odd}});
    // The lumoras file stores no resolution: its readers take 1440 x 2560, so
    // only a layer of that size decodes.
    const Job fullSize = with(plain, [](Job& j) { j.width = 1440; j.height = 2560; j.layers = 1; });
    written = written && writeSeeds(SeedFolder(root, "lumoras"), "lumoras", "lumoras",
                                    {{"plain", plain}, {"empty", empty}, {"full-size", fullSize}});
    return written;
}

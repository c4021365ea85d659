#include "driver/LumoraMachines.h"

#include "formats/calcPrintTime.h"

namespace {

struct RowValues
{
    const char* name;
    const char* suffix;
    const char* imageFormat;
    int32_t resX, resY;
    float pixel;
    int32_t samples;
    uint32_t property;
    float sizeX, sizeY, sizeZ;
    uint32_t fileVersion;
    PrintTimeEstimator estimator;
};

MachineLcd makeRow(const RowValues& v)
{
    MachineLcd row;
    row.name = v.name;
    row.key_suffix = v.suffix;
    row.key_image_format = v.imageFormat;
    row.res_x = v.resX;
    row.res_y = v.resY;
    row.xy_pixel = v.pixel;
    row.max_samples = v.samples;
    row.property = v.property;
    row.print_xsize = v.sizeX;
    row.print_ysize = v.sizeY;
    row.print_zsize = v.sizeZ;
    row.max_file_version = v.fileVersion;
    const float back[3] = {0.0078125f, 0.28125f, 0.390625f};
    const float model[3] = {0.8046875f, 0.8046875f, 0.8046875f};
    const float supports[3] = {0.07421875f, 0.92578125f, 0.9296875f};
    for (int i = 0; i < 3; ++i) {
        row.prev_back_color[i] = back[i];
        row.prev_model_color[i] = model[i];
        row.prev_supports_color[i] = supports[i];
    }
    row.prev_image_size[0] = 224;
    row.prev_image_size[1] = 168;
    row.print_time_estimator = v.estimator;
    return row;
}

std::vector<MachineLcd> builtInRows()
{
    const RowValues values[] = {
        {"Kestrano Lumora Tovern", "qfs, lumora, lumoras", "qfsImg", 1440, 2560, 47.25f, 8, 0, 65, 115, 165, 1, calcPrintTime_qfs},
        {"Kestrano Lumora Corvel", "qfs, lumora", "qfsImg", 1440, 2560, 47.25f, 8, 0, 65, 115, 155, 1, calcPrintTime_qfs},
        {"Kestrano Lumora Halvet", "qf0", "qf0Img", 480, 854, 115.5f, 16, 0, 54, 97, 150, 1, calcPrintTime_qfs},
        {"Kestrano Lumora Quillon", "qfmo", "qf0Img", 1620, 2560, 51, 8, 7, 80, 130, 165, 515, calcPrintTime_slowStartNamed},
        {"Kestrano Lumora Bramwel", "qfma", "qf0Img", 3840, 2400, 35, 16, 7, 132.9f, 80, 165, 516, calcPrintTime_slowStartNamed},
        {"Kestrano Lumora Dunrow", "qfms", "qf0Img", 1620, 2560, 51, 8, 1, 78, 130, 160, 515, calcPrintTime_slowStartNamed},
        {"Kestrano Lumora Ferrak", "qfx", "qf0Img", 2560, 1600, 75, 16, 0, 192, 120, 245, 1, calcPrintTime_halfSpeedTail},
        {"Kestrano Lumora Galder", "qfmx", "qf0Img", 3840, 2400, 50, 16, 7, 192, 120, 245, 516, calcPrintTime_halfSpeedTailClosed},
        {"Kestrano Lumora Pellin", "qnsq", "qf0Img", 2400, 2560, 50, 8, 1, 120, 128, 200, 515, calcPrintTime_slowStartNamed},
        {"Kestrano Lumora Hoplin", "dlp", "qf0Img", 1280, 720, 80, 16, 1, 102.4f, 57.6f, 165, 515, calcPrintTime_slowStartNamed},
        {"Kestrano Lumora Ivrel", "qfmb", "qf0Img", 5760, 3600, 34.4f, 16, 7, 197, 122.8f, 245, 516, calcPrintTime_frameTime},
        {"Kestrano Lumora Jandle", "qn3", "qf0Img", 4096, 2560, 40, 16, 7, 163.92f, 102.4f, 180, 516, calcPrintTime_slowStart},
        {"Kestrano Lumora Lorrow", "qn3m", "qf0Img", 6480, 3600, 46, 16, 7, 298.08f, 165.6f, 300, 516, calcPrintTime_quarterSplit},
        {"Kestrano Lumora Nebbet", "qfmb", "qf0Img", 5760, 3600, 34.4f, 16, 7, 197, 122.8f, 245, 517, calcPrintTime_symStages},
        {"Kestrano Lumora Ranick", "dk2p", "qf0Img", 2560, 1440, 51, 16, 7, 130.56f, 73.44f, 165, 516, calcPrintTime_frameTime},
        {"Kestrano Lumora Tessaly", "qnx2", "qf0Img", 4096, 2560, 48, 16, 7, 196.7f, 122.8f, 200, 516, calcPrintTime_stepperSim},
    };
    std::vector<MachineLcd> rows;
    for (const RowValues& v : values)
        rows.push_back(makeRow(v));
    return rows;
}

} // namespace

// The custom printer has no estimator: files for it keep the print time they
// were given.
const MachineLcd LumoraCutomMachine =
    makeRow({"Lumora Custom", "qfc", "qf0Img", 1620, 2560, 51, 16, 0, 80, 130, 150, 516, nullptr});

const MachineLcdMap LumoraMachineMap(builtInRows());

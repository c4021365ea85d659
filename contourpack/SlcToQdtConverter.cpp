/*
 * Turns an SLC contour file into a .qdt file, millimetre floats becoming whole micrometres. run()
 * checks the arguments, opens reader and writer, passes the layers through one at a time and then
 * commits the header; a step that fails ends it with its CONTOURPACK_ code. A return before
 * commit() leaves the partial file to the writer's destructor, so the target stays as it was. The
 * status must have had its begin() before run(), because claimCompletion() succeeds only from
 * Running.
 */
#include "SlcToQdtConverter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ConversionStatus.h"
#include "SlcContourReader.h"
#include "contourpack.h"

namespace {

constexpr double micrometresPerMillimetre = 1000.0;
constexpr double int32Limit = std::numeric_limits<std::int32_t>::max();

bool isDirectory(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

} // namespace

// A ylength of 200 mm gives a half window of 100000 um. toMicrometres_() compares absolute values
// with it, so -1 refuses even a vertex at 0.
SlcToQdtConverter::SlcToQdtConverter(Arguments arguments, ConversionStatus& status)
    : arguments_(std::move(arguments))
    , status_(status)
{
    // A window wider than int32 micrometres can span is clipped to what they
    // hold; a window of 0 mm or less admits no vertex at all.
    halfWindowUm_ = arguments_.ylength > 0
                        ? std::min(double(arguments_.ylength) * micrometresPerMillimetre / 2.0, int32Limit)
                        : -1.0;
}

std::string SlcToQdtConverter::targetPath() const
{
    return arguments_.dstPath + "/" + arguments_.fileName + ".qdt";
}

int SlcToQdtConverter::run()
{
    const int argumentCode = checkArguments_();
    if (argumentCode != CONTOURPACK_OK)
        return argumentCode;

    SlcContourReader reader;
    switch (reader.open(arguments_.srcFile)) {
    case SlcContourReader::Status::CannotOpen:
        return CONTOURPACK_SOURCE_MISSING;
    case SlcContourReader::Status::Invalid:
        return CONTOURPACK_BAD_COORDINATES;
    case SlcContourReader::Status::Ok:
        break;
    }

    QdtWriter writer;
    if (!writer.open(targetPath()))
        return CONTOURPACK_UNKNOWN_ERROR;
    const int code = convertLayers_(reader, writer);
    if (code != CONTOURPACK_OK)
        return code;
    // Has to come before commit(): it catches a cancel request made after the last poll in
    // convertLayers_() and refuses later ones.
    if (!status_.claimCompletion())
        return CONTOURPACK_CANCELLED;

    QdtWriter::Header header;
    // The casts lose no sign: convertLayers_() found inLayers equal to the layers written, and
    // checkArguments_() found inThick positive and rotate 0 or 1.
    header.layerCount = std::uint32_t(arguments_.inLayers);
    header.thicknessUm = std::uint32_t(arguments_.inThick);
    header.windowMm = arguments_.ylength;
    header.rotate = std::uint32_t(arguments_.rotate);
    return writer.commit(header) ? CONTOURPACK_OK : CONTOURPACK_UNKNOWN_ERROR;
}

// The first failed test decides the code. ylength and inLayers are not tested here: a ylength of 0
// shows at the first finite vertex, a wrong inLayers after the last layer.
int SlcToQdtConverter::checkArguments_() const
{
    if (arguments_.srcFile.empty())
        return CONTOURPACK_SOURCE_EMPTY;
    if (!exists(arguments_.srcFile))
        return CONTOURPACK_SOURCE_MISSING;
    if (!isDirectory(arguments_.dstPath))
        return CONTOURPACK_TARGET_PATH_MISSING;
    if (arguments_.fileName.empty())
        return CONTOURPACK_FILE_NAME_EMPTY;
    if (arguments_.inThick <= 0)
        return CONTOURPACK_BAD_THICKNESS;
    if (arguments_.rotate != 0 && arguments_.rotate != 1)
        return CONTOURPACK_BAD_ROTATION;
    return CONTOURPACK_OK;
}

int SlcToQdtConverter::convertLayers_(SlcContourReader& reader, QdtWriter& writer)
{
    SlcLayer layer;
    long long layerCount = 0;
    for (;;) {
        if (status_.cancelRequested())
            return CONTOURPACK_CANCELLED;
        const SlcContourReader::Next next = reader.readLayer(layer);
        if (next == SlcContourReader::Next::End)
            break;
        if (next == SlcContourReader::Next::Invalid)
            return CONTOURPACK_BAD_COORDINATES;
        const int code = convertLayer_(layer, writer);
        if (code != CONTOURPACK_OK)
            return code;
        ++layerCount;
        reportProgress_(reader);
    }
    // A source holding other than the announced layers lost some on the way
    // (a cut-off file still reads cleanly up to its last complete record).
    return layerCount == arguments_.inLayers ? CONTOURPACK_OK : CONTOURPACK_BAD_COORDINATES;
}

int SlcToQdtConverter::convertLayer_(const SlcLayer& layer, QdtWriter& writer)
{
    const double z = double(layer.minZ) * micrometresPerMillimetre;
    if (!std::isfinite(z) || std::fabs(z) > int32Limit)
        return CONTOURPACK_BAD_COORDINATES;
    const std::int32_t minZUm = std::int32_t(std::lround(z));

    // Kept between layers, so inner vectors that survive the resize reuse their memory.
    contours_.resize(layer.boundaries.size());
    for (std::size_t b = 0; b < layer.boundaries.size(); ++b) {
        const std::vector<float>& vertices = layer.boundaries[b];
        QdtWriter::Contour& contour = contours_[b];
        contour.resize(vertices.size());
        // The reader stores two floats per vertex, so i + 1 stays in range.
        for (std::size_t i = 0; i < vertices.size(); i += 2) {
            int code = toMicrometres_(vertices[i], CONTOURPACK_X_OUT_OF_BOUNDS, contour[i]);
            if (code == CONTOURPACK_OK)
                code = toMicrometres_(vertices[i + 1], CONTOURPACK_Y_OUT_OF_BOUNDS, contour[i + 1]);
            if (code != CONTOURPACK_OK)
                return code;
        }
    }
    return writer.writeLayer(minZUm, contours_) ? CONTOURPACK_OK : CONTOURPACK_UNKNOWN_ERROR;
}

int SlcToQdtConverter::toMicrometres_(float millimetres, int outOfBoundsCode, std::int32_t& micrometres) const
{
    // NaN compares false with any limit and would pass the window test below.
    if (!std::isfinite(millimetres))
        return CONTOURPACK_BAD_COORDINATES;
    const double value = double(millimetres) * micrometresPerMillimetre;
    // Compared before rounding, edge included: with a half window of 100000 um, 100 mm passes,
    // while 100.0004 mm is refused although it would round to 100000. The limit also keeps the
    // rounded value within int32.
    if (std::fabs(value) > halfWindowUm_)
        return outOfBoundsCode;
    micrometres = std::int32_t(std::lround(value));
    return CONTOURPACK_OK;
}

void SlcToQdtConverter::reportProgress_(const SlcContourReader& reader)
{
    // 100 is left for the moment the file is in place.
    const double done = reader.size() ? double(reader.position()) / double(reader.size()) : 1.0;
    // Progress follows bytes read, not layers: 300 of 1200 bytes gives 25.
    status_.setProgress(std::min(99, int(done * 100.0)));
}

#ifndef CONTOURPACK_SLCTOQDTCONVERTER_H
#define CONTOURPACK_SLCTOQDTCONVERTER_H

#include <cstdint>
#include <string>
#include <vector>

#include "QdtWriter.h"

class ConversionStatus;
class SlcContourReader;
struct SlcLayer;

// One SLC-to-QDT conversion: checks the caller's arguments, reads the SLC
// layers, converts millimetres to micrometres within the coordinate window
// and writes the ".qdt" file, reporting progress and honouring a cancel
// request through the shared ConversionStatus. run() returns a ContourpackCode.
class SlcToQdtConverter
{
public:
    struct Arguments
    {
        std::string srcFile;
        std::string dstPath;
        std::string fileName;
        int ylength = 0;  // coordinate window edge, mm
        int inThick = 0;  // layer thickness, um
        int inLayers = 0; // layer records expected in the source
        int rotate = 0;   // 0 or 1
    };

    SlcToQdtConverter(Arguments arguments, ConversionStatus& status);

    int run();

    std::string targetPath() const;

private:
    int checkArguments_() const;
    int convertLayers_(SlcContourReader& reader, QdtWriter& writer);
    int convertLayer_(const SlcLayer& layer, QdtWriter& writer);
    int toMicrometres_(float millimetres, int outOfBoundsCode, std::int32_t& micrometres) const;
    void reportProgress_(const SlcContourReader& reader);

    Arguments arguments_;
    ConversionStatus& status_;
    double halfWindowUm_ = 0.0;
    std::vector<QdtWriter::Contour> contours_;
};

#endif

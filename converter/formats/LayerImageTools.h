#pragma once

#include <memory>
#include <sstream>

#include "formats/PrevImage.h"
#include "formats/SlicedImage.h"

// Grey boost of levels 1 to 8 (index level - 1).
extern const unsigned char grayScaleTable[8];

// For 1 <= level <= 8 every source pixel above 2 is raised by the level's
// boost (saturating) into destination; any other level copies source.
// Destination and source may be the same buffer.
int grayScaleImage(unsigned char* destination, const unsigned char* source,
                   const SlicedImageProperty* property, int level);

// Separable convolution of a sizeX x sizeY byte image; samples outside the
// image count as 0. False, with nothing written, for null buffers or kernels
// or non-positive sizes.
bool convolve2DSeparable(const unsigned char* input, unsigned char* output, int sizeX, int sizeY,
                         const float* kernelX, int kernelXLength, const float* kernelY,
                         int kernelYLength);

// Software anti-aliasing: the radius-2 blur with the level-2 boost.
extern "C" int cpuAAx16(unsigned char* buffer, const SlicedImageProperty* property);

// PNG exports (RGBA preview, grey layer); empty on failure.
std::shared_ptr<std::stringstream> previmg_to_sstream(std::shared_ptr<PrevImage> preview);
std::shared_ptr<std::stringstream> layerimg_to_sstream(std::shared_ptr<SlicedImage> layer);

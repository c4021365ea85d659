#include "formats/PrevImage.h"

PrevImage::~PrevImage() = default;

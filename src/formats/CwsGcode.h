#pragma once

#include "formats/SliceSaveInputs.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QString>

#include <cstdint>

// The G-code text and layer pictures of ".cws" files: a comment header with
// the print parameters, a fixed start block, one block of light, wait and
// Z moves per layer, and an end block.
namespace CwsGcode {

// "volmirax.gcode" and "volmirax0000.png" ... in the archive.
QString gcodeName();
QString pictureName(int index);

// The parameter header; sliceCount is the number of layers written.
QString headerText(const SliceSaveInputs& in, const QString& resin, int sliceCount, const QDateTime& now);
QString startBlock();

// The motion of one layer as its block writes it.
struct LayerMotion
{
    float exposureTime = 0.0f; // s
    float lightOffTime = 0.0f; // s
    float liftSpeed = 0.0f;
    float dropSpeed = 0.0f;
    float liftHeight = 0.0f;  // the printer's normal lift height, mm
    double layerHeight = 0.0; // mm
};
QString layerBlock(int index, const LayerMotion& m);
// The wait after the moves: up and down at the lift speed plus the light-off
// time, in milliseconds (0 for the moves when the speed is not positive).
int waitMilliseconds(float liftHeight, float liftSpeed, float lightOffTime);
QString endBlock(double machineHeight, int sliceLayers, double layerHeight);

// The header values a reader takes: labels without spaces, units dropped;
// reading stops after the first "<Slice> Blank" line.
QHash<QString, QString> parseHeader(QIODevice& in);
QHash<QString, QString> parseHeader(const QString& text);

// The text again with the print values the preview holds: the header's
// values and every layer block's exposure, moves and wait. A layer is a
// bottom layer by its index, and the transition layers after the bottom
// ones ramp their exposure as a save does. Lines the values do not touch
// stay as they are.
QString rewriteForCopy(const QString& text, const PrintSummary& summary, double layerHeight);

// The two printer families that take three samples in one colour pixel.
enum class PictureForm { Grey, PackedLowFirst, PackedHighFirst };
PictureForm pictureFormFor(const QString& machineType);

// A packed picture: floor(width / 3) x height, samples 3x .. 3x + 2 of a
// row in one pixel (red first for PackedLowFirst, blue first otherwise),
// turned by 180 degrees.
QImage packedPicture(const uint16_t* samples, int width, int height, PictureForm form);

} // namespace CwsGcode

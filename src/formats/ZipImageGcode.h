#pragma once

#include <QHash>
#include <QIODevice>
#include <QString>
#include <QVector>

#include <functional>

// One layer of an opened zip image or CWS file: its height (mm) and the
// names of its pictures in the unpacked folder, several joined by ":".
struct ZipLayerEntry
{
    float z = 0.0f;
    QString names;
};

// The "run.gcode" text of zip image slice files: the writer's number form
// and placeholders, and the reader's view of header and layer blocks.
namespace ZipImageGcode {

// A real number as the files write it: shortest of fixed and exponent
// form, at most 6 significant digits.
QString general(double value);

// The image placeholder of a layer G-code: "{formatImage:<text>:N}" gives
// the zero-padded width N of the picture names, otherwise "{image}" and 0.
struct ImagePlaceholder
{
    QString text = QStringLiteral("{image}");
    int width = 0;
};
ImagePlaceholder findImagePlaceholder(const QString& layerGcode);

// The picture name of layer index i (numbered from 1, padded to width the
// way QString::arg pads: a negative width pads on the right).
QString pngName(int index, int width);

// The per-layer values of the layer G-code placeholders.
struct LayerValues
{
    QString imageName;
    double position = 0.0;
    double liftSpeed = 0.0;
    double liftHeight = 0.0;
    double fallSpeed = 0.0;
    double lightOffMs = 0.0;
    double exposureMs = 0.0;
    double lightPwm = 0.0;
};
QString fillLayerGcode(const QString& layerGcode, const ImagePlaceholder& image, const LayerValues& values);
// "\n;LAYER_START:i\n;currPos:z\n<gcode>\n;LAYER_END\n".
QString layerBlock(int index, double position, const QString& gcode);

// What a reader takes from the text: the header keys (the two older key
// spellings stored under the current ones) and the layers named by the
// "M6054" lines. A name resolves against `exists` by trying up to seven
// leading zeros; names that are not plain file names are dropped, so no
// G-code line can point outside the file's own folder. A layer height that
// is no number is named in badNumber: the layers after it would stand at 0.
struct Parsed
{
    bool valid = false;
    QString badNumber;
    QHash<QString, QString> header;
    QVector<ZipLayerEntry> layers;
};
Parsed parse(QIODevice& in, const std::function<bool(const QString&)>& exists);
Parsed parse(const QString& text, const std::function<bool(const QString&)>& exists);

// The header line "key:value" split into its two parts; false for lines
// with no colon or with several.
bool splitHeaderLine(const QString& line, QString& key, QString& value);

// The print values an opened file is saved again with.
struct CopyValues
{
    double normalExposureTime = 0.0;
    double bottomLayerExposureTime = 0.0;
    double normalLayerDropSpeed = 0.0;
    double normalLayerLiftHeight = 0.0;
    double zSlowUpDistance = 0.0;
    double normalLayerLiftSpeed = 0.0;
    double estimatedPrintTime = 0.0;
};
// The text again with the header rebuilt from `header` (updated with the
// values), every layer's Z moves and waits rewritten. Empty when the text
// has no start line.
QString rewriteForCopy(const QString& text, QHash<QString, QString>& header, float layerThickness,
                       const CopyValues& values);

} // namespace ZipImageGcode

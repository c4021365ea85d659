/*
 * Writes and reads the G-code text of a layer archive and packs layer samples into colour
 * pictures. The text is a comment header, a start block, one block per layer and an end block. The
 * first "<Slice> Blank" line closes the header for both parseHeader and rewriteForCopy, and a
 * blank line closes a layer block. Header labels turn into lookup keys once spaces and brackets
 * are dropped, so the label text, the keys used by readers and those in copiedHeaderValues have to
 * change together.
 */
#include "formats/CwsGcode.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QStringList>

namespace CwsGcode {

namespace {
// Six significant digits without padding: 0.05 stays "0.05", while 1234567 becomes "1.23457e+06",
// a form the pattern in withHeaderValue also accepts.
QString general(double value)
{
    return QString::number(value, 'g', 6);
}

// Always three decimals, so 6 is written "6.000"; used for the Z moves and the pixel density.
QString fixed3(double value)
{
    return QString::number(value, 'f', 3);
}
} // namespace

// Saving and loading look the file up by this one name, so changing it makes earlier archives
// unreadable.
QString gcodeName()
{
    return QStringLiteral("volmirax.gcode");
}

// Counts from 0 and pads to at least four digits: 7 gives 0007, while 12345 keeps its five.
QString pictureName(int index)
{
    return QStringLiteral("volmirax%1.png").arg(index, 4, 10, QLatin1Char('0'));
}

// Takes print settings from the profile, but volume, weight, price, machine name and wait mode
// from the summary. The time is passed in, so equal arguments give equal text.
QString headerText(const SliceSaveInputs& in, const QString& resin, int sliceCount, const QDateTime& now)
{
    const ProfilePrintPara& p = in.profile;
    const PrintSummary& s = in.summary;
    // A machine size of zero or less gives a density of 0 instead of a division by zero; 1440
    // pixels over 72 mm give 20.000.
    const float pixX = in.machineWidth > 0 ? float(in.resolutionX / in.machineWidth) : 0.0f;
    const float pixY = in.machineDepth > 0 ? float(in.resolutionY / in.machineDepth) : 0.0f;
    QString t;
    t += QStringLiteral("; create by %1 64-bits %2\n")
             .arg(QStringLiteral("VOLMIRAX V1.9.5"), now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    t += QStringLiteral(";(****Build and Slicing Parameters****)\n");
    t += QStringLiteral(";(Pix per mm X             = %1 )\n").arg(fixed3(pixX));
    t += QStringLiteral(";(Pix per mm Y             = %1 )\n").arg(fixed3(pixY));
    t += QStringLiteral(";(X Resolution             = %1 )\n").arg(in.resolutionX);
    t += QStringLiteral(";(Y Resolution             = %1 )\n").arg(in.resolutionY);
    t += QStringLiteral(";(Layer Thickness          = %1 mm )\n").arg(general(p.layerHeight));
    // Seconds are written as milliseconds, 2.5 as 2500; a reader has to divide by 1000 again.
    t += QStringLiteral(";(Layer Time               = %1 ms )\n").arg(general(double(p.normalExposureTime) * 1000));
    t += QStringLiteral(";(Render Outlines          = False\n");
    t += QStringLiteral(";(Outline Width Inset      = 2\n");
    t += QStringLiteral(";(Outline Width Outset     = 0\n");
    t += QStringLiteral(";(Bottom Layers Time       = %1 ms )\n")
             .arg(general(double(p.bottomLayerExposureTime) * 1000));
    t += QStringLiteral(";(lightOffTime             = %1 ms\n").arg(general(double(p.lightOffTime) * 1000));
    t += QStringLiteral(";(bottomLightOffTime       = %1 ms\n").arg(general(double(p.bottomLightOffTime) * 1000));
    t += QStringLiteral(";(transitionLayerCount     = %1\n").arg(p.transitionLayerCount);
    t += QStringLiteral(";(transitionLayerType      = %1\n").arg(p.transitionLayerType);
    t += QStringLiteral(";(Number of Bottom Layers  = %1 )\n").arg(p.bottomLayerCount);
    t += QStringLiteral(";(Blanking Layer Time      = 0 ms )\n");
    t += QStringLiteral(";(Build Direction          = Bottom_Up)\n");
    t += QStringLiteral(";(Bottom Lift Distance     = %1 mm )\n").arg(general(p.bottomLayerLiftHeight));
    t += QStringLiteral(";(Bottom Lift Distance2    = %1 mm )\n").arg(general(p.bottomLayerLiftHeight2));
    t += QStringLiteral(";(Lift Distance            = %1 mm )\n").arg(general(p.normalLayerLiftHeight));
    t += QStringLiteral(";(Lift Distance2           = %1 mm )\n").arg(general(p.normalLayerLiftHeight2));
    t += QStringLiteral(";(bottomLayerDropHeight2   = %1 mm )\n").arg(general(p.bottomLayerDropHeight2));
    t += QStringLiteral(";(normalLayerDropHeight2   = %1 mm )\n").arg(general(p.normalLayerDropHeight2));
    t += QStringLiteral(";(normalLayerDropSpeed     = %1 mm )\n").arg(general(p.normalLayerDropSpeed));
    t += QStringLiteral(";(normalLayerDropSpeed2    = %1 mm )\n").arg(general(p.normalLayerDropSpeed2));
    t += QStringLiteral(";(bottomLayerDropSpeed     = %1 mm )\n").arg(general(p.bottomLayerDropSpeed));
    t += QStringLiteral(";(bottomLayerDropSpeed2    = %1 mm )\n").arg(general(p.bottomLayerDropSpeed2));
    t += QStringLiteral(";(Slide/Tilt Value         = 0)\n");
    t += QStringLiteral(";(Use Mainlift GCode Tab   = False)\n");
    t += QStringLiteral(";(Wait After Stop          = %1s )\n").arg(general(p.normalRestTimeAfterLift));
    t += QStringLiteral(";(Z Lift Feed Rate         = %1 mm/s ) \n").arg(general(p.normalLayerLiftSpeed));
    t += QStringLiteral(";(Z Lift Feed Rate2        = %1 mm/s ) \n").arg(general(p.normalLayerLiftSpeed2));
    t += QStringLiteral(";(Z Bottom Lift Feed Rate  = %1 mm/s ) \n").arg(general(p.bottomLayerLiftSpeed));
    t += QStringLiteral(";(Z Bottom Lift Feed Rate2 = %1 mm/s ) \n").arg(general(p.bottomLayerLiftSpeed2));
    // Repeats the drop speeds under a second pair of labels, so a changed drop speed has to reach
    // both places, as it does in copiedHeaderValues.
    t += QStringLiteral(";(Z Lift Retract Rate      = %1 mm/s ) \n").arg(general(p.normalLayerDropSpeed));
    t += QStringLiteral(";(Z Lift Retract Rate2     = %1 mm/s ) \n").arg(general(p.normalLayerDropSpeed2));
    t += QStringLiteral(";(Flip X                   = True)\n");
    t += QStringLiteral(";(Flip Y                   = True)\n");
    t += QStringLiteral(";Number of Slices          = %1\n").arg(sliceCount);
    t += QStringLiteral(";volume                    = %1 ml\n").arg(general(s.volume));
    t += QStringLiteral(";resin                     = %1\n").arg(resin);
    t += QStringLiteral(";weight                    = %1 g\n").arg(general(s.weight));
    t += QStringLiteral(";price                     = %1\n").arg(general(s.priceValue));
    t += QStringLiteral(";machineName               = %1\n").arg(s.machineType);
    t += QStringLiteral(";(****Machine Configuration ******)\n");
    t += QStringLiteral(";(Platform X Size          = %1mm )\n").arg(general(in.machineWidth));
    t += QStringLiteral(";(Platform Y Size          = %1mm )\n").arg(general(in.machineDepth));
    t += QStringLiteral(";(Platform Z Size          = %1mm )\n").arg(general(in.machineHeight));
    t += QStringLiteral(";(Max X Feedrate           = 240mm/s )\n");
    t += QStringLiteral(";(Max Y Feedrate           = 240mm/s )\n");
    t += QStringLiteral(";(Max Z Feedrate           = 240mm/s )\n");
    t += QStringLiteral(";(Machine Type             = UV_LCD)\n");
    t += QStringLiteral(";(printWaitMode             = %1\n").arg(s.printWaitMode);
    return t;
}

// Its "<Slice> Blank" line ends the header, so no header line may contain that text. G91 makes
// later Z values distances from the current position, on which layerBlock and endBlock rely.
QString startBlock()
{
    return QStringLiteral("\nG28\nG21 ;Set units to be mm\nG91 ;Relative Positioning\nM17 ;Enable motors\n"
                          "<Slice> Blank\nM106 S0\n\n");
}

// Time for the way up and back, both at lift speed, plus the light-off time. The speed counts per
// minute: a lift of 6 at 180 is 3 per second, thus 2 s each way, and with 1 s light-off the result
// is 5000.
int waitMilliseconds(float liftHeight, float liftSpeed, float lightOffTime)
{
    const float perSecond = liftSpeed / 60.0f;
    // Without a positive speed the travel counts as 0 and the light-off time alone remains.
    const float up = perSecond > 0.0f ? float(double(liftHeight) / double(perSecond)) : 0.0f;
    return int((2.0f * up + lightOffTime) * 1000.0f);
}

// Exposure, lift, return and wait in a fixed order. rewriteForCopy tells the two delays and the
// two moves apart by position, so an extra ";<Delay> " or "G1 Z" line in between would shift its
// replacements.
QString layerBlock(int index, const LayerMotion& m)
{
    return QStringLiteral(";<Slice> %1\nM106 S255\n;<Delay> %2\nM106 S0\n;<Slice> Blank\nG1 Z%3 F%4\n"
                          "G1 Z%5 F%6\n;<Delay> %7\n\n")
        .arg(index)
        .arg(general(double(m.exposureTime * 1000.0f)))
        .arg(fixed3(m.liftHeight))
        .arg(general(m.liftSpeed))
        .arg(fixed3(m.layerHeight - double(m.liftHeight)))
        .arg(general(m.dropSpeed))
        .arg(waitMilliseconds(m.liftHeight, m.liftSpeed, m.lightOffTime));
}

QString endBlock(double machineHeight, int sliceLayers, double layerHeight)
{
    // Being relative, the move covers the height left above the print less 3 mm, cut to a whole
    // number: 200 - 210 x 0.05 - 3 is 186.5 and gives 186.
    const int z = int(machineHeight - double(sliceLayers) * layerHeight - 3.0);
    return QStringLiteral("M18 ;Disable Motors\nM106 S0\nG1 Z%1\n;<Completed>\n").arg(z);
}

// Collects key and value from lines with an equals sign; a repeated key keeps its last value.
// Without the closing marker it reads to the end of the device.
QHash<QString, QString> parseHeader(QIODevice& in)
{
    QHash<QString, QString> header;
    // Line by line, and only as far as the header goes.
    while (!in.atEnd()) {
        QString line = QString::fromLocal8Bit(in.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        if (line.contains(QLatin1Char('='))) {
            // ";(Layer Thickness          = 0.05 mm )" shrinks to "LayerThickness=0.05mm" and is
            // stored as "LayerThickness" with "0.05". Text values lose their spaces and brackets
            // in the same way.
            QString cleaned = line;
            cleaned.remove(QLatin1Char(';'));
            cleaned.remove(QLatin1Char('('));
            cleaned.remove(QLatin1Char(')'));
            cleaned.remove(QLatin1Char(' '));
            cleaned.remove(QLatin1Char('\r'));
            const QStringList parts = cleaned.split(QLatin1Char('='));
            if (parts.size() >= 2) {
                QString value = parts[1];
                // "240mm/s" first loses "mm" and then "/s", leaving "240". Units such as ml and g
                // stay on the value for the caller to handle.
                value.remove(QLatin1String("mm"));
                value.remove(QLatin1String("ms"));
                value.remove(QLatin1String("/s"));
                header[parts[0]] = value;
            }
        }
        // Stops before the layer blocks, so a long G-code is not read through for its header.
        if (line.contains(QLatin1String("<Slice> Blank")))
            break;
    }
    return header;
}

QHash<QString, QString> parseHeader(const QString& text)
{
    // Encoded in the local 8-bit form because the device overload decodes it that way; the array
    // must outlive the buffer that points to it.
    QByteArray bytes = text.toLocal8Bit();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return parseHeader(buffer);
}

namespace {
// The header values of a copy, by their reader keys.
QHash<QString, QString> copiedHeaderValues(const PrintSummary& s)
{
    // Keys are written as parseHeader yields them, without spaces, and times are turned into
    // milliseconds. What is not listed, such as layer thickness, slice count, resin or volume,
    // keeps its old text in the copy.
    return {
        {QStringLiteral("LayerTime"), general(s.normalExposureTime * 1000)},
        {QStringLiteral("BottomLayersTime"), general(s.bottomLayerExposureTime * 1000)},
        {QStringLiteral("lightOffTime"), general(s.lightOffTime * 1000)},
        {QStringLiteral("bottomLightOffTime"), general(s.bottomLightOffTime * 1000)},
        {QStringLiteral("transitionLayerCount"), QString::number(s.transitionLayerCount)},
        {QStringLiteral("transitionLayerType"), QString::number(s.transitionLayerType)},
        {QStringLiteral("NumberofBottomLayers"), QString::number(s.bottomLayerCount)},
        {QStringLiteral("BottomLiftDistance"), general(s.bottomLayerLiftHeight)},
        {QStringLiteral("BottomLiftDistance2"), general(s.bottomLayerLiftHeight2)},
        {QStringLiteral("LiftDistance"), general(s.normalLayerLiftHeight)},
        {QStringLiteral("LiftDistance2"), general(s.normalLayerLiftHeight2)},
        {QStringLiteral("bottomLayerDropHeight2"), general(s.bottomLayerDropHeight2)},
        {QStringLiteral("normalLayerDropHeight2"), general(s.normalLayerDropHeight2)},
        {QStringLiteral("normalLayerDropSpeed"), general(s.normalLayerDropSpeed)},
        {QStringLiteral("normalLayerDropSpeed2"), general(s.normalLayerDropSpeed2)},
        {QStringLiteral("bottomLayerDropSpeed"), general(s.bottomLayerDropSpeed)},
        {QStringLiteral("bottomLayerDropSpeed2"), general(s.bottomLayerDropSpeed2)},
        {QStringLiteral("ZLiftFeedRate"), general(s.normalLayerLiftSpeed)},
        {QStringLiteral("ZLiftFeedRate2"), general(s.normalLayerLiftSpeed2)},
        {QStringLiteral("ZBottomLiftFeedRate"), general(s.bottomLayerLiftSpeed)},
        {QStringLiteral("ZBottomLiftFeedRate2"), general(s.bottomLayerLiftSpeed2)},
        {QStringLiteral("ZLiftRetractRate"), general(s.normalLayerDropSpeed)},
        {QStringLiteral("ZLiftRetractRate2"), general(s.normalLayerDropSpeed2)},
        {QStringLiteral("printWaitMode"), QString::number(s.printWaitMode)},
    };
}

// A header line with its number replaced, label, units and spacing kept.
QString withHeaderValue(const QString& line, const QHash<QString, QString>& values)
{
    const int equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return line;
    // Cleans the label like parseHeader does, so that both arrive at the same key.
    QString key = line.left(equals);
    key.remove(QLatin1Char(';'));
    key.remove(QLatin1Char('('));
    key.remove(QLatin1Char(' '));
    const auto found = values.constFind(key);
    if (found == values.constEnd())
        return line;
    // Matches whole numbers, decimals and exponents, so "1.23457e+06" is replaced in full and
    // leaves no "e+06" behind.
    static const QRegularExpression number(QStringLiteral("-?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    // Searching behind the equals sign keeps digits of the label, as in "Lift Distance2", from
    // being taken for the value.
    const QRegularExpressionMatch m = number.match(line, equals + 1);
    // A known key without a number after it leaves the line as it was.
    if (!m.hasMatch())
        return line;
    return line.left(m.capturedStart()) + found.value() + line.mid(m.capturedEnd());
}

// The motion of layer `index` by the preview's values.
LayerMotion copiedMotion(int index, const PrintSummary& s, double layerHeight)
{
    // Layers count from 0, so with 5 bottom layers indices 0 to 4 use the bottom values.
    const bool bottom = index < s.bottomLayerCount;
    LayerMotion m;
    m.layerHeight = layerHeight;
    m.liftHeight = float(s.normalLayerLiftHeight);
    m.liftSpeed = float(bottom ? s.bottomLayerLiftSpeed : s.normalLayerLiftSpeed);
    m.dropSpeed = float(bottom ? s.bottomLayerDropSpeed : s.normalLayerDropSpeed);
    m.lightOffTime = float(bottom ? s.bottomLightOffTime : s.lightOffTime);
    m.exposureTime = float(bottom ? s.bottomLayerExposureTime : s.normalExposureTime);
    const int n = s.transitionLayerCount;
    // Height of this layer's top above the last bottom layer; zero or less within the bottom
    // layers.
    const double above = double(index + 1 - s.bottomLayerCount) * layerHeight;
    // Exposure falls in equal steps from bottom to normal. With 5 bottom layers at 30 s, normal
    // 2.5 s and n = 4, layers 5 to 8 get 24.5, 19, 13.5 and 8 s, and layer 9 is normal. The extra
    // half layer puts the limit between two layer heights, so rounding cannot add or drop a step.
    if (!bottom && n != 0 && (n + 0.5) * layerHeight > above)
        m.exposureTime = float((s.normalExposureTime - s.bottomLayerExposureTime) * above / ((n + 1) * layerHeight)
                               + s.bottomLayerExposureTime);
    return m;
}
} // namespace

// Goes through the lines once, first as header and then block by block. Lines are changed in place
// and none is added or removed, so whatever is not recognised comes out as it went in.
QString rewriteForCopy(const QString& text, const PrintSummary& summary, double layerHeight)
{
    const QHash<QString, QString> values = copiedHeaderValues(summary);
    // Needs digits up to the line's end, so the ";<Slice> Blank" inside a layer block does not
    // start a new one.
    static const QRegularExpression sliceLine(QStringLiteral("^;<Slice> (\\d+)$"));
    QStringList lines = text.split(QLatin1Char('\n'));
    bool header = true;
    int layer = -1, delays = 0, moves = 0;
    LayerMotion m;
    for (QString& line : lines) {
        if (header) {
            if (line.contains(QLatin1String("<Slice> Blank")))
                header = false;
            else
                line = withHeaderValue(line, values);
            continue;
        }
        const QRegularExpressionMatch slice = sliceLine.match(line);
        if (slice.hasMatch()) {
            layer = slice.captured(1).toInt();
            // Both counters restart with the block, since they number the delays and moves within
            // one layer.
            delays = moves = 0;
            m = copiedMotion(layer, summary, layerHeight);
            continue;
        }
        // Outside a layer block nothing is touched, which covers the rest of the start block.
        if (layer < 0)
            continue;
        // The blank line ends the block; otherwise the "G1 Z" of the end block could be taken for
        // a move of the last layer.
        if (line.isEmpty()) {
            layer = -1;
        } else if (line.startsWith(QLatin1String(";<Delay> "))) {
            // The first delay is the exposure and the second the wait after the moves, as
            // layerBlock writes them; further ones are kept.
            if (delays == 0)
                line = QStringLiteral(";<Delay> %1").arg(general(double(m.exposureTime * 1000.0f)));
            else if (delays == 1)
                line = QStringLiteral(";<Delay> %1").arg(waitMilliseconds(m.liftHeight, m.liftSpeed, m.lightOffTime));
            ++delays;
        } else if (line.startsWith(QLatin1String("G1 Z"))) {
            // The first move is the lift and the second the return, with the same arithmetic as in
            // layerBlock so that the net rise stays one layer.
            if (moves == 0)
                line = QStringLiteral("G1 Z%1 F%2").arg(fixed3(m.liftHeight), general(m.liftSpeed));
            else if (moves == 1)
                line = QStringLiteral("G1 Z%1 F%2").arg(fixed3(m.layerHeight - double(m.liftHeight)),
                                                        general(m.dropSpeed));
            ++moves;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Looks for parts of the name regardless of case. Packing applies only to names that pass the
// general test and one of the two packed ones; the remaining paths end in Grey.
PictureForm pictureFormFor(const QString& machineType)
{
    const auto has = [&machineType](const char* text) {
        return machineType.contains(QLatin1String(text), Qt::CaseInsensitive);
    };
    // Settles the sample order in advance; it takes effect only if a later test chooses packing.
    const PictureForm packed = has("whale2") ? PictureForm::PackedLowFirst : PictureForm::PackedHighFirst;
    if (!has("Nova"))
        return PictureForm::Grey;
    if (has("Nova3D Bene4 Mono"))
        return packed;
    if (has("Nova3D Bene6"))
        return PictureForm::Grey;
    if (has("Nova3D Whale2"))
        return packed;
    return PictureForm::Grey;
}

// Puts three neighbouring samples of a row into the red, green and blue of one pixel, making the
// picture a third as wide. The caller must supply width x height samples, row after row.
QImage packedPicture(const uint16_t* samples, int width, int height, PictureForm form)
{
    // A width that is no multiple of three loses its last one or two samples: 1441 gives 480
    // pixels from 1440 samples.
    const int packedWidth = width / 3;
    QImage image(packedWidth, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Multiplied as size_t, so the offset into a large layer does not overflow an int.
        const uint16_t* row = samples + size_t(y) * size_t(width);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < packedWidth; ++x) {
            // Only the low 8 bits of a sample are kept: 255 stays 255, but 256 would become 0.
            const int s0 = row[3 * x] & 0xFF, s1 = row[3 * x + 1] & 0xFF, s2 = row[3 * x + 2] & 0xFF;
            out[x] = form == PictureForm::PackedLowFirst ? qRgb(s0, s1, s2) : qRgb(s2, s1, s0);
        }
    }
    // Mirroring both ways moves whole pixels and leaves their channels in order. Samples 0 to 5 of
    // a row, read as red, green, blue from left to right, thus end as 5 4 3 2 1 0 with
    // PackedHighFirst and as 3 4 5 0 1 2 with PackedLowFirst.
    return image.mirrored(true, true);
}

} // namespace CwsGcode

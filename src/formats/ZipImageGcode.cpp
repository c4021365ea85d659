/*
 * Builds the G-code text of a zip slice file from a layer template and print values, and reads
 * such text back. A template goes through fillLayerGcode, and layerBlock wraps the result in
 * marker lines. parse and rewriteForCopy both walk the lines in two phases: header lines up to the
 * start line, then layer blocks, where a height line holds for what follows it. Those passes
 * recognise the markers by the start of a line, so a change to the text in layerBlock has to be
 * made in both. Nothing is remembered between calls.
 */
#include "formats/ZipImageGcode.h"

#include "core/CommonUtils.h"
#include "core/NumberFields.h"
#include "core/NumberText.h"
#include "formats/ZipImageArchive.h"

#include <QBuffer>
#include <QStringList>

namespace ZipImageGcode {

namespace {
const int kLeadingZeroTries = 7;

// Double quotes win over single ones, and the closing quote must be of the same kind as the
// opening one. A line with no quoted part, or with an unclosed quote, gives an empty string.
QString unquoted(const QString& line)
{
    QChar quote = QLatin1Char('"');
    int first = line.indexOf(quote);
    if (first < 0) {
        quote = QLatin1Char('\'');
        first = line.indexOf(quote);
    }
    if (first < 0)
        return QString();
    const int last = line.indexOf(quote, first + 1);
    return last < 0 ? QString() : line.mid(first + 1, last - first - 1);
}

// Zeros are added one at a time until a file matches: "12.png" becomes "0012.png" after two steps
// when that is the file in the folder. The result after the seventh zero is returned without
// another look at `exists`.
QString resolveName(QString name, const std::function<bool(const QString&)>& exists)
{
    // Checked before `exists` is asked, so a name with a folder part does not even reach the
    // caller's lookup. Prepending zeros cannot add a separator later.
    if (!ZipImageArchive::isPlainFileName(name))
        return QString();
    for (int k = 0; k < kLeadingZeroTries && !exists(name); ++k)
        name.prepend(QLatin1Char('0'));
    return name;
}

// Lets code that looks up a parsed header use one spelling. If a file has both spellings, the
// later line wins, as both land on the same key.
QString canonicalKey(const QString& key)
{
    if (key == QLatin1String("bottomLayExposureTime"))
        return QStringLiteral("bottomLayerExposureTime");
    if (key == QLatin1String("bottomLayCount"))
        return QStringLiteral("bottomLayerCount");
    return key;
}
} // namespace

// 0.05 stays "0.05", while 1234567 becomes "1.23457e+06". Rounding to six digits also hides the
// noise of float values widened to double.
QString general(double value)
{
    return QString::number(value, 'g', 6);
}

ImagePlaceholder findImagePlaceholder(const QString& layerGcode)
{
    ImagePlaceholder out;
    const int p = layerGcode.indexOf(QLatin1String("{formatImage:"));
    if (p < 0)
        return out;
    const int q = layerGcode.indexOf(QLatin1Char('}'), p);
    if (q < 0)
        return out;
    const QStringList parts = layerGcode.mid(p + 1, q - p - 1).split(QLatin1Char(':'));
    if (parts.size() != 2)
        return out;
    out.width = parts[1].toInt();
    // The whole token is kept, braces included, because fillLayerGcode replaces exactly this text
    // with the picture name.
    out.text = layerGcode.mid(p, q - p + 1);
    return out;
}

QString pngName(int index, int width)
{
    // Index 11 at width 4 gives "0012.png"; width 0 gives "12.png".
    return QStringLiteral("%1.png").arg(index + 1, width, 10, QLatin1Char('0'));
}

// Each placeholder is replaced wherever it occurs, and one the template lacks is simply skipped.
// The quotes put around the picture name are what unquoted() looks for when the file is read.
QString fillLayerGcode(const QString& layerGcode, const ImagePlaceholder& image, const LayerValues& v)
{
    QString text = layerGcode;
    text.replace(image.text, QLatin1Char('"') + v.imageName + QLatin1Char('"'));
    text.replace(QLatin1String("{rise_speed}"), general(v.liftSpeed));
    // The rise target is absolute: position 1.5 with a lift of 5 gives 6.5.
    text.replace(QLatin1String("{rise_pos}"), general(v.position + v.liftHeight));
    text.replace(QLatin1String("{fall_speed}"), general(v.fallSpeed));
    text.replace(QLatin1String("{fall_pos}"), general(v.position));
    text.replace(QLatin1String("{light_delay}"), general(v.lightOffMs));
    text.replace(QLatin1String("{exposure_time}"), general(v.exposureMs));
    // The cast cuts the fraction off instead of rounding, so 127.9 is written as 127.
    text.replace(QLatin1String("{light_pwm}"), QString::number(int(v.lightPwm)));
    return text;
}

// The G-code must be the last argument: QString::arg scans the text built so far, so a "%1" inside
// the G-code would be filled by a later call.
QString layerBlock(int index, double position, const QString& gcode)
{
    return QStringLiteral("\n;LAYER_START:%1\n;currPos:%2\n%3\n;LAYER_END\n")
        .arg(index)
        .arg(general(position))
        .arg(gcode);
}

// Spaces are kept in both parts, and semicolons are removed from the key wherever they stand. On
// false, key and value are left as they were.
bool splitHeaderLine(const QString& line, QString& key, QString& value)
{
    const QStringList parts = line.split(QLatin1Char(':'));
    if (parts.size() != 2)
        return false;
    key = parts[0];
    key.remove(QLatin1Char(';'));
    value = parts[1];
    return true;
}

Parsed parse(QIODevice& in, const std::function<bool(const QString&)>& exists)
{
    Parsed out;
    bool started = false;
    bool inLayer = false;
    // Kept across blocks: a block without a height line takes the height of the one before.
    float height = 0.0f;
    NumberFields positions;
    // Line by line: the text is never held whole.
    while (!in.atEnd()) {
        QString line = QString::fromLocal8Bit(in.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        // Dropped after the line feed, so files with Windows line ends give the same header values
        // and markers as others.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!started) {
            if (line.startsWith(QLatin1String(";START_GCODE_BEGIN"))) {
                started = true;
                continue;
            }
            QString key, value;
            if (splitHeaderLine(line, key, value))
                out.header[canonicalKey(key)] = value;
            continue;
        }
        if (line.startsWith(QLatin1String(";LAYER_START"))) {
            inLayer = true;
        } else if (line.startsWith(QLatin1String(";LAYER_END"))) {
            inLayer = false;
        } else if (inLayer && line.startsWith(QLatin1String(";currPos"))) {
            const QStringList parts = line.split(QLatin1Char(':'));
            if (parts.size() == 2)
                height = positions.read<float>(QStringLiteral("currPos"), parts[1], NumberText::toFloat);
        } else if (inLayer && line.startsWith(QLatin1String("M6054 "))) {
            // One line may name several pictures. Each is resolved by itself and the list is
            // joined again in the same order. A refused name leaves an empty part, and the layer
            // still gets its entry, so later layers keep their index.
            QStringList names = unquoted(line).split(QLatin1Char(':'));
            for (QString& name : names)
                name = resolveName(name, exists);
            out.layers.push_back(ZipLayerEntry{height, names.join(QLatin1Char(':'))});
        }
    }
    out.valid = started;
    out.badNumber = positions.firstBad();
    return out;
}

Parsed parse(const QString& text, const std::function<bool(const QString&)>& exists)
{
    // Encoded the way the other overload decodes its lines. The buffer works on `bytes` directly,
    // so `bytes` has to outlive it.
    QByteArray bytes = text.toLocal8Bit();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return parse(buffer, exists);
}

// Header lines are collected and held back until the start line, then written from the map, so
// their order follows the hash and not the old text. Lines that splitHeaderLine refuses are left
// out. The caller's map is changed in place.
QString rewriteForCopy(const QString& text, QHash<QString, QString>& header, float layerThickness,
                       const CopyValues& v)
{
    QString out;
    bool started = false;
    bool inLayer = false;
    float position = 0.0f;
    int bottomCount = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        // The text's final line end leaves an empty last part.
        if (n == lines.size() - 1 && line.isEmpty())
            break;
        if (!started) {
            if (line.startsWith(QLatin1String(";START_GCODE_BEGIN"))) {
                started = true;
                header[QStringLiteral("normalExposureTime")] = general(v.normalExposureTime);
                header[QStringLiteral("bottomLayerExposureTime")] = general(v.bottomLayerExposureTime);
                header[QStringLiteral("bottomLayExposureTime")] = general(v.bottomLayerExposureTime);
                header[QStringLiteral("normalDropSpeed")] = general(v.normalLayerDropSpeed);
                header[QStringLiteral("normalLayerLiftHeight")] = general(v.normalLayerLiftHeight);
                header[QStringLiteral("zSlowUpDistance")] = general(v.zSlowUpDistance);
                header[QStringLiteral("normalLayerLiftSpeed")] = general(v.normalLayerLiftSpeed);
                header[QStringLiteral("estimatedPrintTime")] = general(v.estimatedPrintTime);
                // Read after the file's own header lines have gone into the map. A missing or
                // unreadable count is 0, which makes each layer a normal one.
                bottomCount = header.value(QStringLiteral("bottomLayerCount")).toInt();
                for (auto it = header.cbegin(); it != header.cend(); ++it)
                    out += QLatin1Char(';') + it.key() + QLatin1Char(':') + it.value() + QLatin1Char('\n');
                out += line + QLatin1Char('\n');
                continue;
            }
            QString key, value;
            if (splitHeaderLine(line, key, value))
                header[key] = value;
            continue;
        }
        if (line.startsWith(QLatin1String(";LAYER_START")))
            inLayer = true;
        else if (line.startsWith(QLatin1String(";LAYER_END")))
            inLayer = false;
        if (inLayer && line.startsWith(QLatin1String("G0")) && line.contains(QLatin1Char('Z'))) {
            // The old Z serves just to tell the lift from the return; the new target is computed
            // from the layer's position. With 0.05 mm layers at position 1 the limit is 1.1, so Z6
            // counts as a lift and Z1.05 as the return.
            const float z = numberAfterKey(line, QStringLiteral("Z"), 0.0f);
            if (z > 2 * layerThickness + position)
                out += QStringLiteral("G0 Z%1 F%2\n")
                           .arg(general(position + layerThickness + v.normalLayerLiftHeight))
                           .arg(general(v.normalLayerLiftSpeed));
            else
                out += QStringLiteral("G0 Z%1 F%2\n")
                           .arg(general(position + layerThickness))
                           .arg(general(v.normalLayerDropSpeed));
            continue;
        }
        if (inLayer && line.startsWith(QLatin1String("G4"))) {
            // With 4 bottom layers of 0.05 mm the limit is 0.2: position 0.15 gets the bottom
            // exposure, position 0.2 the normal one.
            const bool bottom = float(bottomCount) * layerThickness > position;
            out += QStringLiteral("G4 S%1\n").arg(general(bottom ? v.bottomLayerExposureTime : v.normalExposureTime));
            continue;
        }
        if (inLayer && line.startsWith(QLatin1String(";currPos"))) {
            const QStringList parts = line.split(QLatin1Char(':'));
            if (parts.size() == 2)
                position = parts[1].toFloat();
        }
        out += line + QLatin1Char('\n');
    }
    return started ? out : QString();
}

} // namespace ZipImageGcode

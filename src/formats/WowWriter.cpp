/*
 * Builds a G-code slice file by putting text around encoded layer images. write() sends the start
 * code and header, then lets a SerialLayerRenderer encode the layers and pass them to
 * writeLayer_(), which surrounds each image with its moves and exposure. The end code comes last
 * because its height can depend on lastZ_, which writeLayer_() updates. A G91 in the start code
 * switches both movesOf() and endCode() from absolute to relative heights.
 */
#include "formats/WowWriter.h"

#include "formats/SerialLayerRenderer.h"
#include "core/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "formats/WowLayout.h"
#include "io/MeshLoaderBase.h"

#include <climits>

namespace {
// How much is written between two writeback starts.
const qint64 kWritebackBytes = qint64(32) << 20;
const QString machineHeightKey = QStringLiteral("{machine_height}");

// Success is judged in bytes after the UTF-8 conversion, since one character can take several; a
// short write counts as a failure.
bool writeText(QIODevice& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return out.write(bytes) == bytes.size();
}
} // namespace

WowWriter::WowWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const std::atomic<bool>* cancelFlag,
                     Progress progress)
    : source_(source), in_(inputs), cancel_(cancelFlag), progress_(std::move(progress))
{
}

bool WowWriter::relative() const
{
    return in_.profile.startGcode.contains(QLatin1String("G91"));
}

QString WowWriter::startCode() const
{
    return QString(in_.profile.startGcode).replace(machineHeightKey, WowLayout::number(in_.machineHeight)) + "\n";
}

QString WowWriter::endCode(float lastZ) const
{
    // Relative moves need the distance left above the print, whose top is one layer above lastZ:
    // with a machine height of 150 and 100 layers of 0.05, lastZ is 4.95 and the result 145.
    const double height = relative() ? in_.machineHeight - in_.profile.layerHeight - double(lastZ) : in_.machineHeight;
    return QString(in_.profile.endGcode).replace(machineHeightKey, WowLayout::number(height));
}

WowWriter::Moves WowWriter::movesOf(int layer) const
{
    const bool bottom = layer < in_.profile.bottomLayerCount;
    const float h = float(in_.profile.layerHeight);
    const float lift = bottom ? float(in_.profile.bottomLayerLiftHeight) : float(in_.summary.normalLayerLiftHeight);
    const float liftSpeed =
        bottom ? float(in_.profile.bottomLayerLiftSpeed) : float(in_.summary.normalLayerLiftSpeed);
    const float z = float(double(layer) * in_.profile.layerHeight);
    Moves m;
    // With layers of 0.05 and a lift of 5, layer 10 starts at z 0.5: absolute moves go to 5.5 and
    // back to 0.55, relative ones by 5 and then by -4.95. Both end one layer higher than they
    // began.
    m.liftZ = relative() ? lift : lift + z;
    m.liftSpeed = liftSpeed;
    m.returnZ = relative() ? h - lift : h + z;
    m.returnSpeed = float(in_.summary.normalLayerDropSpeed);
    return m;
}

int WowWriter::write(const QString& path)
{
    SliceFileOutput out(path);
    if (!out.open())
        return MeshLoaderBase::errWrite;
    if (!in_.hasSummary)
        return MeshLoaderBase::errOpen;
    // Like every other slice file, a save slices first when the result is
    // out of date: the header counts the layers.
    source_.ensureSlicedWithoutWallThickness();
    png_ = WowLayout::isPngPath(path);
    const PrintSummary& s = in_.summary;
    const QString head = startCode() + QStringLiteral(";W:%1;\n;H:%2;\n").arg(in_.resolutionX).arg(in_.resolutionY)
                         + QStringLiteral(";Time:%1\n").arg(WowLayout::number(s.printTimeSeconds))
                         + QStringLiteral(";Sum:%1\n").arg(source_.layerCount())
                         + QStringLiteral(";X:%1\n;Y:%2\n").arg(WowLayout::number(s.plateSizeX), WowLayout::number(s.plateSizeY))
                         + QStringLiteral(";Machine:%1\n").arg(s.machineType)
                         + QStringLiteral(";BE:%1\n;NE:%2\n")
                               .arg(WowLayout::number(s.bottomLayerExposureTime), WowLayout::number(s.normalExposureTime));
    if (!writeText(out.file(), head))
        return MeshLoaderBase::errWrite;
    SerialLayerRenderer layers(source_, in_, cancel_, progress_, "WowMesh");
    const int w = in_.resolutionX, h = in_.resolutionY;
    const bool png = png_;
    qint64 writtenBack = 0;
    const bool written = layers.run(
        [w, h, png](int, std::vector<uint16_t>& image) {
            return png ? WowLayout::encodePng(image.data(), w, h) : WowLayout::encodeBits(image.data(), w, h);
        },
        [&](int index, const QByteArray& data) {
            if (!writeLayer_(out.file(), index, data))
                return false;
            // Raw layers make files of hundreds of MB: the disk writes them
            // while the next layers are made, not all at the end.
            if (out.file().pos() - writtenBack >= kWritebackBytes) {
                out.startWriteback();
                writtenBack = out.file().pos();
            }
            return true;
        },
        [png](int, const LayerRunImage& runs) {
            return png ? WowLayout::encodePng(runs) : WowLayout::encodeBits(runs);
        });
    error_ = layers.errorText();
    // Tested before the write result, so that a layer that could not be rendered is reported with
    // its own text.
    if (!error_.isEmpty())
        return MeshLoaderBase::errOwnMessage;
    if (!written || !writeText(out.file(), endCode(lastZ_)))
        return MeshLoaderBase::errWrite;
    // A cancel seen here drops the output before commit() and still returns 0, so the code alone
    // does not tell it from a saved file.
    if (cancel_ && *cancel_) {
        out.discard();
        return 0;
    }
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}

bool WowWriter::writeLayer_(QIODevice& out, int index, const QByteArray& data)
{
    const bool bottom = index < in_.profile.bottomLayerCount;
    const Moves m = movesOf(index);
    // Kept for endCode(), which needs the last layer's height; this relies on layers arriving in
    // ascending order.
    lastZ_ = float(double(index) * in_.profile.layerHeight);
    QString text = QStringLiteral(";L:%1;\nM106 S0;\n").arg(index + 1);
    text += QStringLiteral("G1 Z%1 F%2;\n").arg(WowLayout::number(m.liftZ), WowLayout::number(m.liftSpeed));
    text += QStringLiteral("G1 Z%1 F%2;\n").arg(WowLayout::number(m.returnZ), WowLayout::number(m.returnSpeed));
    // A PNG's length varies with its picture, so the byte count goes in front of the data.
    text += png_ ? QStringLiteral(";dataSize:%1\n{{\n").arg(data.size()) : QStringLiteral("{{\n");
    const float pwm = bottom ? in_.profile.bottomLightIntensityPWM : in_.profile.normalLightIntensityPWM;
    const double exposure = bottom ? in_.summary.bottomLayerExposureTime : in_.summary.normalExposureTime;
    // The light value is set only after the moves and the image, and G4 holds it for the exposure.
    // The M106 S0 that opens the next layer's block sets it back to zero before that layer's lift.
    const QString tail = QStringLiteral("\n}}\nM106 S%1;\nG4 S%2;\n").arg(WowLayout::number(pwm), WowLayout::number(exposure));
    return writeText(out, text) && out.write(data) == data.size() && writeText(out, tail);
}

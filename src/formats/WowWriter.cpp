#include "formats/WowWriter.h"

#include "core/LayerMask.h"
#include "formats/IslandPixelOverlay.h"
#include "formats/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "formats/WowLayout.h"
#include "io/MeshLoaderBase.h"

#include <QCoreApplication>

#include <climits>
#include <cstring>

namespace {
const std::vector<int> mirrorX{0};
const QString machineHeightKey = QStringLiteral("{machine_height}");

bool writeText(QIODevice& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return out.write(bytes) == bytes.size();
}
} // namespace

WowWriter::WowWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const bool* cancelFlag,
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
    png_ = WowLayout::isPngPath(path);
    const PreviewPaiter::PrintSummary& s = in_.summary;
    const QString head = startCode() + QStringLiteral(";W:%1;\n;H:%2;\n").arg(in_.resolutionX).arg(in_.resolutionY)
                         + QStringLiteral(";Time:%1\n").arg(WowLayout::number(s.printTimeSeconds))
                         + QStringLiteral(";Sum:%1\n").arg(source_.layerCount())
                         + QStringLiteral(";X:%1\n;Y:%2\n").arg(WowLayout::number(s.plateSizeX), WowLayout::number(s.plateSizeY))
                         + QStringLiteral(";Machine:%1\n").arg(s.machineType)
                         + QStringLiteral(";BE:%1\n;NE:%2\n")
                               .arg(WowLayout::number(s.bottomLayerExposureTime), WowLayout::number(s.normalExposureTime));
    if (!writeText(out.file(), head))
        return MeshLoaderBase::errWrite;
    const ProfilePrintPara& p = in_.profile;
    hasMask_ = p.bImageMask && loadMaskImage(mask_, p.imageMaskFile, in_.resolutionX, in_.resolutionY,
                                             p.maskGrayScaleUnit);
    source_.beginRender(1, mirrorX);
    const bool written = writeLayers_(out.file());
    source_.endRender();
    if (!error_.isEmpty())
        return MeshLoaderBase::resultCancelled;
    if (!written || !writeText(out.file(), endCode(lastZ_)))
        return MeshLoaderBase::errWrite;
    if (cancel_ && *cancel_) {
        out.discard();
        return 0;
    }
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}

bool WowWriter::writeLayers_(QIODevice& out)
{
    const int count = source_.layerCount();
    const int w = in_.resolutionX, h = in_.resolutionY;
    std::vector<uint16_t> image(size_t(w) * size_t(h));
    for (int i = 0; i < count; ++i) {
        const uint16_t* samples = source_.renderLayer(0, i, w, h);
        if (!samples) {
            // A file with a layer missing would print a wrong part.
            error_ = QCoreApplication::translate("WowMesh", "Layer %1 could not be rendered: %2")
                         .arg(i + 1)
                         .arg(source_.renderError(0));
            return false;
        }
        std::memcpy(image.data(), samples, image.size() * sizeof(uint16_t));
        IslandPixelOverlay::applyIslandPixels(source_.islandPixels(i), i, count, image.data(), w, h, mirrorX);
        if (hasMask_)
            applyMaskToLayer(reinterpret_cast<short*>(image.data()), mask_.constData(), w, h, mirrorX);
        if (progress_)
            progress_(float(i) / float(count));
        if (cancel_ && *cancel_)
            return true;
        if (!writeLayer_(out, i, image))
            return false;
    }
    return true;
}

bool WowWriter::writeLayer_(QIODevice& out, int index, std::vector<uint16_t>& image)
{
    const bool bottom = index < in_.profile.bottomLayerCount;
    const Moves m = movesOf(index);
    lastZ_ = float(double(index) * in_.profile.layerHeight);
    QString text = QStringLiteral(";L:%1;\nM106 S0;\n").arg(index + 1);
    text += QStringLiteral("G1 Z%1 F%2;\n").arg(WowLayout::number(m.liftZ), WowLayout::number(m.liftSpeed));
    text += QStringLiteral("G1 Z%1 F%2;\n").arg(WowLayout::number(m.returnZ), WowLayout::number(m.returnSpeed));
    const int w = in_.resolutionX, h = in_.resolutionY;
    const QByteArray data = png_ ? WowLayout::encodePng(image.data(), w, h) : WowLayout::encodeBits(image.data(), w, h);
    text += png_ ? QStringLiteral(";dataSize:%1\n{{\n").arg(data.size()) : QStringLiteral("{{\n");
    const float pwm = bottom ? in_.profile.bottomLightIntensityPWM : in_.profile.normalLightIntensityPWM;
    const double exposure = bottom ? in_.summary.bottomLayerExposureTime : in_.summary.normalExposureTime;
    const QString tail = QStringLiteral("\n}}\nM106 S%1;\nG4 S%2;\n").arg(WowLayout::number(pwm), WowLayout::number(exposure));
    return writeText(out, text) && out.write(data) == data.size() && writeText(out, tail);
}

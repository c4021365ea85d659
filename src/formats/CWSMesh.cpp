#include "formats/CWSMesh.h"

#include "core/Model.h"
#include "core/SaturatingCast.h"
#include "formats/CwsGcode.h"
#include "formats/CwsWriter.h"
#include "formats/SliceLayerSource.h"
#include "jobs/TimingLog.h"
#include "slicer/LayerPreviewPort.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

namespace {
float settingValueOf(const QHash<QString, QString>& h, const char* key, const char* fallback)
{
    return h.value(QLatin1String(key), QLatin1String(fallback)).toFloat();
}
} // namespace

CWSMesh* CWSMesh::getInstance()
{
    static CWSMesh* instance = new CWSMesh;
    return instance;
}

CWSMesh::CWSMesh()
{
    suffixList << QStringLiteral("cws");
}

CWSMesh::~CWSMesh() = default;

int CWSMesh::save(const QString& path)
{
    SliceLayerSource* source = layerSource();
    if (!source)
        return failWithText(tr("There are no sliced layers to save."));
    const SliceSaveInputs inputs = saveInputsFor(path);
    CwsWriter writer(*source, inputs, inputs.resin, &cancelRequested,
                     [this](float value) { setProgress(value); });
    writer.setStagingBase(stagingBase);
    const int code = writer.write(path);
    if (code == errOwnMessage)
        return failWithText(writer.errorText());
    if (code == 0)
        sendInfo(QString());
    return code;
}

int CWSMesh::copy(const QString& path)
{
    const SliceSaveInputs inputs = saveInputsFor(path);
    const OpenedFile file = openedFile();
    QFile in(QDir(file.extractDir).filePath(CwsGcode::gcodeName()));
    if (!inputs.describesOpenedFile() || file.extractDir.isEmpty() || !in.open(QIODevice::ReadOnly))
        return errOpen;
    const QString text = QString::fromLocal8Bit(in.readAll());
    in.close();
    const QByteArray bytes =
        CwsGcode::rewriteForCopy(text, inputs.summary, double(file.layerThickness)).toLocal8Bit();
    const int code = repack_(path, CwsGcode::gcodeName(), bytes);
    if (code != 0)
        return code;
    // A later copy of the same file starts from what was written now.
    QFile out(in.fileName());
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
    sendInfo(QString());
    return 0;
}

int CWSMesh::load(const QString& path, Model* target)
{
    printTimeCost("cws load time", true);
    int code = 0;
    std::unique_ptr<QTemporaryDir> folder = unpack_(path, code);
    if (!folder)
        return code == errOwnMessage ? code : errInvalid;
    OpenedFile file;
    file.extractDir = folder->path();
    const QDir dir(file.extractDir);
    QFile gcode(dir.filePath(CwsGcode::gcodeName()));
    if (const int refused = openGcode_(gcode))
        return refused;
    const QHash<QString, QString> h = CwsGcode::parseHeader(gcode);
    gcode.close();
    if (h.isEmpty())
        return errInvalid;
    file.headerValues = h;
    const float t = settingValueOf(h, "LayerThickness", "0");
    file.layerThickness = t;
    file.resolutionX = saturatingCast<int>(settingValueOf(h, "XResolution", "100"));
    file.resolutionY = saturatingCast<int>(settingValueOf(h, "YResolution", "100"));
    file.platformX = settingValueOf(h, "PlatformXSize", "100");
    file.platformY = settingValueOf(h, "PlatformYSize", "100");
    file.platformZ = settingValueOf(h, "PlatformZSize", "100");
    // Pictures are stored as the printer shows them: nothing to flip back.
    file.mirrored = false;
    // A count the archive cannot hold is bounded by what it holds.
    const int count = std::min(h.value(QStringLiteral("NumberofSlices"), QStringLiteral("0")).toInt(),
                               int(dir.entryList(QDir::Files).size()));
    for (int i = 0; i < count; ++i) {
        const QString name = CwsGcode::pictureName(i);
        // The header tells the kind of picture without decoding it.
        if (i == 0 && QImageReader(dir.filePath(name)).imageFormat() != QImage::Format_Grayscale8)
            file.resolutionX /= 3;
        file.layerEntries.push_back(ZipLayerEntry{float(i + 1) * t, name});
    }

    if (LayerPreviewPort* preview = LayerPreviewPort::current()) {
        preview->resetPrintInfo();
        const QString name = QFileInfo(path).fileName();
        const int layers = file.layerEntries.size();
        preview->editPrintSummary([&](PrintSummary& s) {
            s.layerHeight = t;
            s.bottomLayerCount = saturatingCast<int>(settingValueOf(h, "NumberofBottomLayers", "0"));
            s.transitionLayerCount = saturatingCast<int>(settingValueOf(h, "transitionLayerCount", "0"));
            s.transitionLayerType = saturatingCast<int>(settingValueOf(h, "transitionLayerType", "0"));
            s.lightOffTime = settingValueOf(h, "lightOffTime", "0") / 1000;
            s.bottomLightOffTime = settingValueOf(h, "bottomLightOffTime", "0") / 1000;
            s.bottomLayerExposureTime = settingValueOf(h, "BottomLayersTime", "0") / 1000;
            s.bottomLayerLiftHeight = settingValueOf(h, "BottomLiftDistance", "0");
            s.bottomLayerLiftHeight2 = settingValueOf(h, "BottomLiftDistance2", "0");
            s.normalLayerLiftHeight = settingValueOf(h, "LiftDistance", "0");
            s.normalLayerLiftHeight2 = settingValueOf(h, "LiftDistance2", "0");
            s.bottomLayerDropHeight2 = settingValueOf(h, "bottomLayerDropHeight2", "0");
            s.normalLayerDropHeight2 = settingValueOf(h, "normalLayerDropHeight2", "0");
            s.bottomLayerLiftSpeed = settingValueOf(h, "ZBottomLiftFeedRate", "0");
            s.bottomLayerLiftSpeed2 = settingValueOf(h, "ZBottomLiftFeedRate2", "0");
            s.normalLayerLiftSpeed = settingValueOf(h, "ZLiftFeedRate", "0");
            s.normalLayerLiftSpeed2 = settingValueOf(h, "ZLiftFeedRate2", "0");
            s.bottomLayerDropSpeed = settingValueOf(h, "bottomLayerDropSpeed", "0");
            s.bottomLayerDropSpeed2 = settingValueOf(h, "bottomLayerDropSpeed2", "0");
            s.normalLayerDropSpeed = settingValueOf(h, "normalLayerDropSpeed", "0");
            s.normalLayerDropSpeed2 = settingValueOf(h, "normalLayerDropSpeed2", "0");
            s.normalExposureTime = settingValueOf(h, "LayerTime", "0") / 1000;
            s.volume = QString(h.value(QStringLiteral("volume"), QStringLiteral("0"))).remove(QLatin1String("ml")).toFloat();
            s.weight = QString(h.value(QStringLiteral("weight"), QStringLiteral("0"))).remove(QLatin1Char('g')).toFloat();
            s.priceValue = settingValueOf(h, "price", "0");
            s.priceUnit.clear();
            s.printHeight = double(layers) * t;
            s.plateSizeX = file.platformX;
            s.plateSizeY = file.platformY;
            s.plateOffsets = {{0.0, 0.0, 0.0, 0.0}};
            s.currFileName = name;
            s.machineType = h.value(QStringLiteral("machineName"));
            s.printWaitMode = int(h.value(QStringLiteral("printWaitMode"), QStringLiteral("0")).toUInt());
            s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        });
    }
    if (file.resolutionX < 0 || file.resolutionY < 0
        || qint64(file.resolutionX) * qint64(file.resolutionY) > maxPreviewPixels)
        return errInvalid;
    if (const int refused = checkFirstLayer_(file))
        return refused;

    bool madeHere = false;
    Model* model = previewModelFor(path, target, madeHere);
    adopt_(std::move(folder), file);
    const int workers = std::max(QThread::idealThreadCount(), 2) / 2;
    const int result = buildPreview_(file, model, madeHere, workers, heightsOf(file.layerEntries));
    printTimeCost("cws load time");
    return result;
}

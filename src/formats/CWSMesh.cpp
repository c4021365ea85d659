/*
 * Opens, saves and re-saves layer archives, leaving the G-code text to CwsGcode and the archive
 * writing to CwsWriter or repack_. Loading unpacks into a temporary folder, reads the header,
 * lists the layer pictures, fills the preview's print summary and, once the checks pass, hands
 * folder and file data to adopt_ before the preview is built. Copying depends on that state: it
 * rewrites the extracted G-code with the preview's values and packs it again.
 */
#include "formats/CWSMesh.h"

#include "core/Model.h"
#include "core/SaturatingCast.h"
#include "formats/CwsGcode.h"
#include "formats/CwsWriter.h"
#include "formats/HeaderNumbers.h"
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

// Created on first use and never deleted, so the pointer stays valid until the program ends.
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
    // This code means the writer holds its own message, which has to be passed on here; other
    // codes go back to the caller unchanged.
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
    // A copy needs inputs that belong to the opened file, its extracted folder and a readable
    // G-code in it; lacking one of these gives errOpen before anything is written.
    if (!inputs.describesOpenedFile() || file.extractDir.isEmpty() || !in.open(QIODevice::ReadOnly))
        return errOpen;
    const QString text = QString::fromLocal8Bit(in.readAll());
    in.close();
    const QByteArray bytes =
        CwsGcode::rewriteForCopy(text, inputs.summary, double(file.layerThickness)).toLocal8Bit();
    const int code = repack_(path, CwsGcode::gcodeName(), bytes);
    // Leaving here on failure keeps the extracted G-code as it was, so another attempt starts from
    // the same text.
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
    // Owned locally until adopt_, so each refusal on the way deletes the unpacked files when it
    // returns.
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
    // No line with an equals sign was found, so there are no print values to work with.
    if (h.isEmpty())
        return errInvalid;
    file.headerValues = h;
    // Bad numbers do not stop the reading; they are asked for once, after the last value has been
    // read.
    HeaderNumbers numbers(h);
    const float t = numbers.toFloat("LayerThickness");
    file.layerThickness = t;
    // A plain cast of a float outside the int range is undefined behaviour, hence the saturating
    // one.
    file.resolutionX = saturatingCast<int>(numbers.toFloat("XResolution", "100"));
    file.resolutionY = saturatingCast<int>(numbers.toFloat("YResolution", "100"));
    file.platformX = numbers.toFloat("PlatformXSize", "100");
    file.platformY = numbers.toFloat("PlatformYSize", "100");
    file.platformZ = numbers.toFloat("PlatformZSize", "100");
    // Pictures are stored as the printer shows them: nothing to flip back.
    file.mirrored = false;
    // A count the archive cannot hold is bounded by what it holds.
    const int count = std::min(numbers.toInt("NumberofSlices"), int(dir.entryList(QDir::Files).size()));
    // A header claiming 1000000 layers over a folder of 301 files loops 301 times, and a negative
    // count not at all. The first picture also settles the width: when it is not 8-bit grey, three
    // samples share one pixel, so 11520 becomes 3840.
    for (int i = 0; i < count; ++i) {
        const QString name = CwsGcode::pictureName(i);
        // The header tells the kind of picture without decoding it.
        if (i == 0 && QImageReader(dir.filePath(name)).imageFormat() != QImage::Format_Grayscale8)
            file.resolutionX /= 3;
        // A layer's height is its top: at 0.05 mm, layer 0 is at 0.05 and layer 9 at 0.5.
        file.layerEntries.push_back(ZipLayerEntry{float(i + 1) * t, name});
    }

    if (LayerPreviewPort* preview = LayerPreviewPort::current()) {
        preview->resetPrintInfo();
        const QString name = QFileInfo(path).fileName();
        const int layers = file.layerEntries.size();
        // Times are milliseconds in the header and seconds in the summary, so 2500 becomes 2.5.
        preview->editPrintSummary([&](PrintSummary& s) {
            s.layerHeight = t;
            s.bottomLayerCount = saturatingCast<int>(numbers.toFloat("NumberofBottomLayers"));
            s.transitionLayerCount = saturatingCast<int>(numbers.toFloat("transitionLayerCount"));
            s.transitionLayerType = saturatingCast<int>(numbers.toFloat("transitionLayerType"));
            s.lightOffTime = numbers.toFloat("lightOffTime") / 1000;
            s.bottomLightOffTime = numbers.toFloat("bottomLightOffTime") / 1000;
            s.bottomLayerExposureTime = numbers.toFloat("BottomLayersTime") / 1000;
            s.bottomLayerLiftHeight = numbers.toFloat("BottomLiftDistance");
            s.bottomLayerLiftHeight2 = numbers.toFloat("BottomLiftDistance2");
            s.normalLayerLiftHeight = numbers.toFloat("LiftDistance");
            s.normalLayerLiftHeight2 = numbers.toFloat("LiftDistance2");
            s.bottomLayerDropHeight2 = numbers.toFloat("bottomLayerDropHeight2");
            s.normalLayerDropHeight2 = numbers.toFloat("normalLayerDropHeight2");
            s.bottomLayerLiftSpeed = numbers.toFloat("ZBottomLiftFeedRate");
            s.bottomLayerLiftSpeed2 = numbers.toFloat("ZBottomLiftFeedRate2");
            s.normalLayerLiftSpeed = numbers.toFloat("ZLiftFeedRate");
            s.normalLayerLiftSpeed2 = numbers.toFloat("ZLiftFeedRate2");
            s.bottomLayerDropSpeed = numbers.toFloat("bottomLayerDropSpeed");
            s.bottomLayerDropSpeed2 = numbers.toFloat("bottomLayerDropSpeed2");
            s.normalLayerDropSpeed = numbers.toFloat("normalLayerDropSpeed");
            s.normalLayerDropSpeed2 = numbers.toFloat("normalLayerDropSpeed2");
            s.normalExposureTime = numbers.toFloat("LayerTime") / 1000;
            // The parser strips mm, ms and /s but leaves ml and g, so these two values name their
            // unit.
            s.volume = numbers.toFloatWithUnit("volume", "ml");
            s.weight = numbers.toFloatWithUnit("weight", "g");
            s.priceValue = numbers.toFloat("price");
            s.priceUnit.clear();
            // Uses the layers listed above, not the count the header claims.
            s.printHeight = double(layers) * t;
            s.plateSizeX = file.platformX;
            s.plateSizeY = file.platformY;
            s.plateOffsets = {{0.0, 0.0, 0.0, 0.0}};
            s.currFileName = name;
            s.machineType = h.value(QStringLiteral("machineName"));
            s.printWaitMode = int(numbers.toUInt("printWaitMode"));
            s.previewSaveFilter = LayerPreviewPort::saveFilterForFile(path);
        });
    }
    if (!numbers.allNumbers())
        return refuseNumber(numbers.firstBadValue());
    // Negative sides are refused first, as two of them would give a positive product. The product
    // is taken in 64 bits because 100000 x 100000 does not fit an int.
    if (file.resolutionX < 0 || file.resolutionY < 0
        || qint64(file.resolutionX) * qint64(file.resolutionY) > maxPreviewPixels)
        return errInvalid;
    if (const int refused = checkFirstLayer_(file))
        return refused;

    bool madeHere = false;
    // Asked for after the last check, so a refused file never gets as far as a preview model.
    Model* model = previewModelFor(path, target, madeHere);
    // Must come before buildPreview_: the folder has to outlive this method, since the layer
    // pictures are in it.
    adopt_(std::move(folder), file);
    // Half the cores but at least one: 8 gives 4, 3 gives 1, and an unknown count still gives 1.
    const int workers = std::max(QThread::idealThreadCount(), 2) / 2;
    const int result = buildPreview_(file, model, madeHere, workers, heightsOf(file.layerEntries));
    printTimeCost("cws load time");
    return result;
}

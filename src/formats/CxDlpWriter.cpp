/*
 * Turns the current slicing result into a cxdlp file under a temporary path, adds the CRC trailer
 * and then commits it. write() checks the inputs, fetches the scene pictures and picks one of two
 * layouts. Both hand CxdlpLayerRing an encode step, which its workers run, and a store step, which
 * the calling thread runs in layer order. Version 3 keeps the coded layers in memory until its
 * table is out, while version 4 writes them at once and goes back to fill in their positions. Two
 * flags carry the reason for a stop from the layer run back to write().
 */
#include "formats/CxDlpWriter.h"

#include "formats/CxdlpCheck.h"
#include "formats/CxdlpLayout.h"
#include "core/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "formats/ZelDlpLayerCodec.h"
#include "io/MeshLoaderBase.h"
#include "formats/SlicerScreenshots.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <cmath>

using L = CxdlpLayout;

namespace {

const QByteArray kLineEnd("\r\n", 2);

// Drops the fraction, so 25.9 becomes 25. The step through int64_t makes a larger value keep its
// low 16 bits, as 65537 becomes 1, where a direct conversion from double would be undefined.
uint16_t u16Of(double value)
{
    return uint16_t(int64_t(value));
}

// The header holds speeds as whole mm/s: rounded, and never 0 for a speed
// that is not, which a printer could refuse or stall on.
uint16_t speedWordOf(double mmPerMinute)
{
    const double perSecond = mmPerMinute / 60;
    // Zero stays 0 here, so a speed that is not set does not turn into the minimum of 1 below.
    if (!(perSecond > 0))
        return u16Of(perSecond);
    // 20 mm/min is 0.33 mm/s and rounds to 0, which the clamp lifts to 1; 90 mm/min is 1.5 and
    // becomes 2.
    return uint16_t(std::clamp(std::round(perSecond), 1.0, 65535.0));
}

// The light intensity as the header stores it: a whole number or 0.
int16_t wholeIntensity(float pwm)
{
    bool ok = false;
    // The text form decides: 128 converts, while 127.5 fails toInt and is stored as 0.
    const int value = QString("%1").arg(pwm).toInt(&ok);
    return ok ? int16_t(value) : int16_t(0);
}

float sixDigits(float value)
{
    return QString::number(double(value), 'g', 6).toFloat();
}

// A short write counts as a failure, as does the -1 that QIODevice returns on an error.
bool writeAll(QIODevice& device, const QByteArray& bytes)
{
    return device.write(bytes) == bytes.size();
}

} // namespace

// The source and the cancel flag are not owned, so both must outlive the writer.
CxDlpWriter::CxDlpWriter(SliceLayerSource& source, Inputs inputs, const std::atomic<bool>* cancelFlag,
                         Progress progress)
    : source_(source), in_(std::move(inputs)), cancel_(cancelFlag), progress_(std::move(progress))
{
}

int CxDlpWriter::write(const QString& path, int layoutVersion)
{
    const SliceSaveInputs& s = in_.save;
    if (!L::isFamilyPrinter(s.profile.isZIDUV, s.machineType)) {
        error_ = QCoreApplication::translate("CxDlp", "The printer \"%1\" does not read cxdlp files.")
                     .arg(s.machineType);
        return MeshLoaderBase::errOwnMessage;
    }
    // ensureSliced() has to run before the layer count is read. Past this check layerCount_ is at
    // least 1, which version 4 relies on when it asks for the top of layer layerCount_ - 1.
    if (!source_.ensureSliced() || (layerCount_ = source_.layerCount()) <= 0 || s.resolutionX <= 0
        || s.resolutionY <= 0) {
        error_ = QCoreApplication::translate("CxDlp", "There are no sliced layers to save.");
        return MeshLoaderBase::errOwnMessage;
    }
    const bool v3 = layoutVersion != 4;
    // Version 3 stores the layer count in 16 bits, so 65536 layers would read back as 0.
    if (v3 && (layerCount_ > 0xFFFF || s.resolutionX > 16384 || s.resolutionY > 8192)) {
        error_ = QCoreApplication::translate("CxDlp", "The print is too large for a cxdlp file of this printer.");
        return MeshLoaderBase::errOwnMessage;
    }
    SliceFileOutput out(path);
    if (!out.open())
        return MeshLoaderBase::errWrite;
    // Fetched once for either layout: version 3 uses pictures 0 to 2, version 4 just 0 and 1.
    views_ = source_.scenePictures(QStringLiteral("0,1,2"));
    const bool written = v3 ? writeVersion3_(out) : writeVersion4_(out);
    // A cancel and a refusal also make the layout writer return false, so both are sorted out
    // before that is taken for a write error.
    if (cancelled_) {
        out.discard();
        return 0;
    }
    if (refused_) {
        out.discard();
        return MeshLoaderBase::errOwnMessage;
    }
    if (!written || !out.close())
        return MeshLoaderBase::errWrite;
    // Comes after close() because the file is opened again by path and read in full. The CRC
    // covers the header and table as version 4 rewrote them, so no byte may change after this.
    const int trailer = CxdlpCheck::appendFileCrc(out.temporaryPath());
    if (trailer < 0) {
        out.discard();
        return trailer;
    }
    if (progress_)
        progress_(0.0f);
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}

// Notes why the ring stopped and returns true unless all layers were stored. A failed store sets
// neither flag, so write() reports it as errWrite.
bool CxDlpWriter::storeFailed_(CxdlpLayerRing::Outcome outcome)
{
    cancelled_ = outcome == CxdlpLayerRing::Outcome::Cancelled;
    refused_ = outcome == CxdlpLayerRing::Outcome::LayerMissing;
    return outcome != CxdlpLayerRing::Outcome::Done;
}

// Both layouts begin with these big-endian fields, even version 4, whose records are
// little-endian.
QByteArray CxDlpWriter::commonStart_(int version) const
{
    QByteArray out;
    L::appendBe32(out, L::kMagicLength);
    out.append(L::kMagic).append('\0');
    L::appendBe16(out, uint16_t(version));
    L::appendSizedText(out, L::modelCodeFor(in_.save.machineType).toLocal8Bit());
    return out;
}

QImage CxDlpWriter::preview_(int view, int width, int height) const
{
    // QList::value gives a null image when there are fewer pictures, where an index would be out
    // of range.
    return SlicerScreenshots::fitImage(views_.value(view), width, height, false);
}

QByteArray CxDlpWriter::printBlockV3(const SliceSaveInputs& in)
{
    const PrintSummary& s = in.summary;
    const bool has = in.hasSummary;
    QByteArray out;
    // The order of the words is the layout itself. The normal exposure is stored in tenths, so 2.5
    // becomes 25, while the other times lose their fraction. Without a summary the first nine
    // words are 0, but the two intensities still come from the profile.
    const uint16_t words[] = {u16Of(has ? s.normalExposureTime * 10 : 0.0),
                              u16Of(has ? s.lightOffTime : 0.0),
                              u16Of(has ? s.bottomLayerExposureTime : 0.0),
                              u16Of(has ? double(s.bottomLayerCount & 0xFFFF) : 0.0),
                              u16Of(has ? s.bottomLayerLiftHeight : 0.0),
                              speedWordOf(has ? s.bottomLayerLiftSpeed : 0.0),
                              u16Of(has ? s.normalLayerLiftHeight : 0.0),
                              speedWordOf(has ? s.normalLayerLiftSpeed : 0.0),
                              speedWordOf(has ? s.normalLayerDropSpeed : 0.0),
                              u16Of(double(in.profile.bottomLightIntensityPWM)),
                              u16Of(double(in.profile.normalLightIntensityPWM))};
    for (uint16_t w : words)
        L::appendBe16(out, w);
    return out;
}

bool CxDlpWriter::writeVersion3_(SliceFileOutput& out)
{
    const SliceSaveInputs& s = in_.save;
    const int w = s.resolutionX, h = s.resolutionY;
    QByteArray head = commonStart_(3);
    L::appendBe16(head, uint16_t(layerCount_));
    L::appendBe16(head, uint16_t(w));
    L::appendBe16(head, uint16_t(h));
    L::appendBe32(head, uint32_t(int64_t(s.machineHeight)));
    head.append(QByteArray(60, '\0'));
    head += L::packPreviewPixels(preview_(0, L::kSmallPreviewV3, L::kSmallPreviewV3)) + kLineEnd;
    head += L::packPreviewPixels(preview_(1, L::kLargePreviewV3, L::kLargePreviewV3)) + kLineEnd;
    head += L::packPreviewPixels(preview_(2, L::kLargePreviewV3, L::kLargePreviewV3)) + kLineEnd;
    head += L::numberToWideText(s.machineWidth);
    head += L::numberToWideText(s.machineDepth);
    head += L::numberToWideText(s.hasSummary ? s.summary.layerHeight : 0.0);
    head += printBlockV3(s);
    QFile& f = out.file();
    if (!writeAll(f, head))
        return false;

    // The layer records follow the table and the extra texts, so every
    // layer's record is held until all are done.
    std::vector<QByteArray> records(static_cast<size_t>(layerCount_));
    CxdlpLayerRing ring(source_, w, h, cancel_, progress_);
    // Runs on several workers at once, so it captures just the two sizes by value and touches no
    // member.
    const auto encode = [w, h](int, const uint16_t* image, CxdlpLayerRing::Bytes& bytes) {
        const std::vector<L::Line> lines = L::buildLayerLines(image, w, h);
        const uint32_t statistic = L::largestLitRegion(image, w, h);
        QByteArray record;
        L::appendBe32(record, statistic);
        L::appendBe32(record, uint32_t(lines.size()));
        char packed[L::kLineBytes];
        for (const L::Line& line : lines) {
            L::packLine(line, packed);
            record.append(packed, L::kLineBytes);
        }
        record += kLineEnd;
        bytes.assign(record.constBegin(), record.constEnd());
    };
    // Called in layer order on this thread, so the first four bytes of the records, their
    // statistic, form a table in the file with layer n at 4 * n from its start.
    const auto store = [&](int layer, const CxdlpLayerRing::Bytes& bytes) {
        records[size_t(layer)] = QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
        return f.write(records[size_t(layer)].constData(), 4) == 4;
    };
    if (storeFailed_(ring.run(layerCount_, {}, encode, store))) {
        error_ = ring.error();
        return false;
    }

    QByteArray middle = kLineEnd;
    L::appendSizedText(middle, L::kSlicerVersion);
    L::appendSizedText(middle, in_.resin.toLocal8Bit());
    // Bytes not set below stay 0. The blur width keeps its low byte, so 300 would be stored as 44.
    QByteArray extra(L::kExtraBlockV3, '\0');
    extra[17] = char(0xFF);
    extra[18] = char(s.profile.bImageBlur ? 1 : 0);
    extra[19] = char(s.profile.imageBlurPixel & 0xFF);
    middle += extra + kLineEnd;
    if (!writeAll(f, middle))
        return false;
    for (QByteArray& record : records) {
        if (!writeAll(f, record))
            return false;
        // Releases each record once it is written, so memory use falls as the file grows.
        record.clear();
    }
    QByteArray ending;
    L::appendSizedText(ending, L::kEnding);
    return writeAll(f, ending);
}

// Fields are addressed by byte offset. The positions at 28, 32, 40, 52 and 72 are not set here,
// because writeVersion4_() learns them as it writes; 56 and 76 hold the sizes of the blocks that
// 52 and 72 point to.
void CxDlpWriter::fillHeaderV4(ZelDlpRecord& hd, const SliceSaveInputs& in, int layerCount, float lastTop)
{
    hd.setU16(0, uint16_t(in.resolutionX));
    hd.setU16(2, uint16_t(in.resolutionY));
    hd.setF32(4, float(in.machineWidth));
    hd.setF32(8, float(in.machineDepth));
    hd.setF32(12, float(in.machineHeight));
    if (in.hasSummary) {
        hd.setF32(16, layerCount > 0 ? lastTop : 0.0f);
        hd.setF32(20, float(in.summary.layerHeight));
        hd.setI32(24, in.summary.bottomLayerCount);
    }
    hd.setU32(36, uint32_t(layerCount));
    hd.setU32(56, L::kBlockA);
    hd.setU32(60, uint32_t(in.profile.antiAliasLevel));
    hd.setU16(64, uint16_t(wholeIntensity(in.profile.normalLightIntensityPWM)));
    hd.setU16(66, uint16_t(wholeIntensity(in.profile.bottomLightIntensityPWM)));
    hd.setU32(76, L::kBlockB);
}

void CxDlpWriter::fillBlockA(ZelDlpRecord& a, const SliceSaveInputs& in)
{
    if (!in.hasSummary)
        return;
    const PrintSummary& s = in.summary;
    // The wait mode picks one set of pauses: any value but 0 stores the light-off times here, and
    // 0 stores the rest times in block B.
    const bool byLightOff = s.printWaitMode != 0;
    // Both lift stages are added, so 3 and 4 give 7, and block B repeats the second stage by
    // itself. Speeds go in as the summary has them, not divided by 60 as in version 3.
    a.setF32(0, float(s.bottomLayerLiftHeight + s.bottomLayerLiftHeight2));
    a.setF32(4, float(s.bottomLayerLiftSpeed));
    a.setF32(8, float(s.normalLayerLiftHeight + s.normalLayerLiftHeight2));
    a.setF32(12, float(s.normalLayerLiftSpeed));
    a.setF32(16, float(s.normalLayerDropSpeed));
    a.setF32(20, float(s.volume));
    a.setF32(24, float(s.weight));
    a.setF32(28, float(s.priceValue));
    a.setF32(32, byLightOff ? float(s.bottomLightOffTime) : 0.0f);
    a.setF32(36, byLightOff ? float(s.lightOffTime) : 0.0f);
    a.setF32(40, float(s.bottomLayerCount));
    a.setF32(44, float(s.normalExposureTime));
    a.setF32(48, float(s.bottomLayerExposureTime));
}

void CxDlpWriter::fillBlockB(ZelDlpRecord& b, const SliceSaveInputs& in, uint32_t writtenAt)
{
    if (!in.hasSummary)
        return;
    const PrintSummary& s = in.summary;
    const bool byRests = s.printWaitMode == 0;
    b.setF32(0, float(s.bottomLayerLiftHeight2));
    b.setF32(4, float(s.bottomLayerLiftSpeed2));
    b.setF32(8, float(s.normalLayerLiftHeight2));
    b.setF32(12, float(s.normalLayerLiftSpeed2));
    b.setF32(16, float(s.normalLayerDropHeight2));
    b.setF32(20, float(s.normalLayerDropSpeed2));
    b.setF32(24, byRests ? float(s.normalRestTimeAfterLift) : 0.0f);
    b.setU32(32, writtenAt);
    b.setU32(36, uint32_t(in.profile.antiAliasLevel));
    // This rest and the one before the lift are whole numbers, so 1.8 is stored as 1, while the
    // rest after the lift is a float.
    b.setU32(44, byRests ? uint32_t(int64_t(s.normalRestTimeAfterRetract)) : 0u);
    b.setU32(52, byRests ? uint32_t(int64_t(s.normalRestTimeBeforeLift)) : 0u);
    b.setF32(56, float(s.bottomLayerExposureTime));
    b.setF32(60, float(s.normalExposureTime));
    b.setU32(64, uint32_t(s.transitionLayerCount));
}

void CxDlpWriter::fillLayerHeader(ZelDlpRecord& lh, const SliceSaveInputs& in, bool bottom)
{
    if (!in.hasSummary)
        return;
    const PrintSummary& s = in.summary;
    // Holds the first lift stage alone, unlike the sum in block A.
    lh.setF32(0, float(bottom ? s.bottomLayerLiftHeight : s.normalLayerLiftHeight));
    lh.setF32(4, float(bottom ? s.bottomLayerLiftSpeed : s.normalLayerLiftSpeed));
    lh.setF32(8, float(bottom ? s.bottomLayerLiftHeight2 : s.normalLayerLiftHeight2));
    lh.setF32(12, float(bottom ? s.bottomLayerLiftSpeed2 : s.normalLayerLiftSpeed2));
    lh.setF32(16, float(bottom ? s.bottomLayerDropSpeed : s.normalLayerDropSpeed));
    lh.setF32(20, float(bottom ? s.bottomLayerDropHeight2 : s.normalLayerDropHeight2));
    lh.setF32(24, float(bottom ? s.bottomLayerDropSpeed2 : s.normalLayerDropSpeed2));
    // The rests are the same for bottom and normal layers and go in whatever the wait mode is.
    lh.setF32(28, float(s.normalRestTimeBeforeLift));
    lh.setF32(32, float(s.normalRestTimeAfterLift));
    lh.setF32(36, float(s.normalRestTimeAfterRetract));
    lh.setF32(40, sixDigits(bottom ? in.profile.bottomLightIntensityPWM : in.profile.normalLightIntensityPWM));
}

// Writes the header and the layer table twice: first to reserve their place, then at the end with
// the positions and sizes that became known in between.
bool CxDlpWriter::writeVersion4_(SliceFileOutput& out)
{
    const SliceSaveInputs& s = in_.save;
    const int w = s.resolutionX, h = s.resolutionY;
    QFile& f = out.file();
    if (!writeAll(f, commonStart_(4)))
        return false;
    const qint64 headerAt = f.pos();
    ZelDlpRecord header(L::kHeaderV4);
    fillHeaderV4(header, s, layerCount_, source_.layerTopHeight(layerCount_ - 1));
    if (!header.writeTo(f))
        return false;
    const int previewOffsetFields[] = {28, 40};
    const int previewSizes[] = {L::kSmallPreviewV4, L::kLargePreviewV4};
    for (int k = 0; k < 2; ++k) {
        const QByteArray runs = L::encodePreviewRuns(preview_(k, previewSizes[k], previewSizes[k]));
        ZelDlpRecord previewHeader(L::kPreviewHeaderV4);
        // f.pos() is still the start of the preview header here, so the runs begin one header size
        // further on. Writing that header earlier would shift both positions.
        header.setU32(previewOffsetFields[k], uint32_t(f.pos()));
        previewHeader.setU32(0, uint32_t(previewSizes[k]));
        previewHeader.setU32(4, uint32_t(previewSizes[k]));
        previewHeader.setU32(8, uint32_t(f.pos() + L::kPreviewHeaderV4));
        previewHeader.setU32(12, uint32_t(runs.size()));
        if (!previewHeader.writeTo(f) || !writeAll(f, runs))
            return false;
    }
    ZelDlpRecord blockA(L::kBlockA), blockB(L::kBlockB);
    fillBlockA(blockA, s);
    fillBlockB(blockB, s, uint32_t(QDateTime::currentSecsSinceEpoch()));
    header.setU32(52, uint32_t(f.pos()));
    if (!blockA.writeTo(f))
        return false;
    header.setU32(72, uint32_t(f.pos()));
    if (!blockB.writeTo(f))
        return false;
    const qint64 tableAt = f.pos();
    header.setU32(32, uint32_t(tableAt));
    std::vector<ZelDlpRecord> table(size_t(layerCount_), ZelDlpRecord{L::kLayerEntry});
    // Zeros hold the place of the table, since the layers follow it and their sizes are not known
    // until they are coded.
    if (!writeAll(f, QByteArray(L::kLayerEntry * layerCount_, '\0')))
        return false;

    CxdlpLayerRing ring(source_, w, h, cancel_, progress_);
    const auto encode = [w, h](int, const uint16_t* image, CxdlpLayerRing::Bytes& bytes) {
        ZelDlpLayerCodec::encodeGreyRunsFromImage(bytes, image, w * h);
    };
    const auto store = [&](int layer, const CxdlpLayerRing::Bytes& bytes) {
        ZelDlpRecord& entry = table[size_t(layer)];
        const float z = source_.layerTopHeight(layer);
        // Layers count from 0, so with 5 bottom layers 0 to 4 take the bottom values.
        const bool bottom = s.hasSummary && layer < s.summary.bottomLayerCount;
        entry.setF32(0, z);
        if (s.hasSummary) {
            entry.setF32(4, float(bottom ? s.summary.bottomLayerExposureTime : s.summary.normalExposureTime));
            entry.setF32(8, float(bottom ? s.summary.bottomLightOffTime : s.summary.lightOffTime));
            // secondValueAt may be empty, and calling an empty std::function would throw.
            entry.setI32(24, in_.secondValueAt ? int32_t(in_.secondValueAt(z)) : 0);
        }
        // Read before the layer header is written, so that position and size both take in the
        // header and the runs.
        entry.setU32(12, uint32_t(f.pos()));
        entry.setU32(16, uint32_t(L::kLayerHeader + bytes.size()));
        ZelDlpRecord layerHeader(L::kLayerHeader);
        fillLayerHeader(layerHeader, s, bottom);
        return layerHeader.writeTo(f)
               && f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
    };
    const std::vector<int> flips =
        s.projectType == QLatin1String("LCD_mirror") ? std::vector<int>{0} : std::vector<int>();
    if (storeFailed_(ring.run(layerCount_, flips, encode, store))) {
        error_ = ring.error();
        return false;
    }
    const qint64 end = f.pos();
    bool ok = f.seek(tableAt);
    for (const ZelDlpRecord& entry : table)
        ok = ok && entry.writeTo(f);
    // The header goes last, since the positions set in it existed just in memory until now. A
    // failed step skips those after it.
    return ok && f.seek(headerAt) && header.writeTo(f) && f.seek(end);
}

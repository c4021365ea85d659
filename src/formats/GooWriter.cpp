/*
 * Turns a slicing result into a layer file: a head with print settings and two previews, then one
 * record with framed run codes per layer, then fixed ending bytes. write() drives it all: it makes
 * sure the model is sliced, writes the head, and gives a CxdlpLayerRing two encoders and a store
 * callback. Both encoders go through storedLayer(), so record, length, checksum and delimiter come
 * out alike whether a layer arrives as pixels or as runs. The path's extension decides between the
 * two dialects, which differ in difference codes and, for some printers, in flips.
 */
#include "formats/GooWriter.h"

#include "formats/CxdlpLayerRing.h"
#include "formats/CxdlpLayout.h"
#include "formats/GooLayerCodec.h"
#include "core/SaturatingCast.h"
#include "core/SliceFileOutput.h"
#include "formats/SliceLayerSource.h"
#include "io/MeshLoaderBase.h"
#include "formats/SlicerScreenshots.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cstring>

using L = CxdlpLayout;

namespace {

// The explicit length matters less here than in ending() and magic(), whose bytes contain zeros at
// which a plain C string would stop.
const QByteArray kDelimiter("\r\n", 2);
const char* const kSoftwareName = "VOLMIRAX V1.9.5";
const char* const kSoftwareVersion = "v1.9.5";

bool isPrinter(const QString& type, const char* name)
{
    return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

const QByteArray& GooWriter::ending()
{
    static const QByteArray bytes("\x00\x00\x00\x07\x00\x00\x00\x44\x4C\x50\x00", 11);
    return bytes;
}

const QByteArray& GooWriter::magic()
{
    static const QByteArray bytes("\x07\x00\x00\x00\x44\x4C\x50\x00", 8);
    return bytes;
}

// The source and the cancel flag are kept by reference and pointer, so both must outlive the
// writer; the inputs are its own.
GooWriter::GooWriter(SliceLayerSource& source, Inputs inputs, const std::atomic<bool>* cancelFlag, Progress progress)
    : source_(source), in_(std::move(inputs)), cancel_(cancelFlag), progress_(std::move(progress))
{
}

// Any other extension counts as the dialect without difference codes, whatever the printer.
bool GooWriter::isGooPath(const QString& path)
{
    return path.endsWith(QLatin1String(".goo"), Qt::CaseInsensitive);
}

// The flip numbers are handed to the layer ring as they are. The first printer ignores mirrorX and
// depends on the extension alone; the next two need both .goo and mirrorX; all others follow
// mirrorX for either extension.
std::vector<int> GooWriter::flipsFor(const QString& type, bool goo, bool mirrorX)
{
    if (isPrinter(type, "ELEGOO MARS 4 DLP"))
        return goo ? std::vector<int>{1} : std::vector<int>();
    if (isPrinter(type, "ELEGOO SATURN 3 Ultra") || isPrinter(type, "ELEGOO MARS 4 MAX"))
        return goo && mirrorX ? std::vector<int>{0, 2} : std::vector<int>();
    return mirrorX ? std::vector<int>{0} : std::vector<int>();
}

// Adds exactly `width` bytes, so the fields after it keep their offsets. The width counts encoded
// bytes, not characters, and a text that fills it gets no closing zero: "V3.0" in 4 bytes has
// none.
void GooWriter::appendText(QByteArray& out, const QString& text, int width)
{
    QByteArray bytes = text.toLocal8Bit().left(width);
    bytes.append(QByteArray(width - bytes.size(), '\0'));
    out += bytes;
}

// The length covers the start byte and the checksum, but neither itself nor the delimiter: 10
// coded bytes store a 12. The checksum is taken over the codes alone. frameCodes() builds the same
// framing in place, so the two must change together.
void GooWriter::appendLayerData(QByteArray& out, const uint8_t* bytes, uint32_t size)
{
    L::appendBe32(out, size + 2);
    out.append(char(kStartByte));
    out.append(reinterpret_cast<const char*>(bytes), int(size));
    out.append(char(GooLayerCodec::gooChecksum(bytes, size)));
    out += kDelimiter;
}

// Copies the bit pattern, since a cast to an integer would convert the value instead.
void GooWriter::appendBeF32(QByteArray& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    L::appendBe32(out, bits);
}

// Two bytes a pixel, 5 bits red, 6 green, 5 blue: pure red becomes 0xF800, white 0xFFFF. The outer
// loop runs over x, so the pixels go out column by column, unlike the rows of the layer images.
QByteArray GooWriter::previewPixels(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    out.reserve(image.width() * image.height() * 2);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QRgb p = image.pixel(x, y);
            L::appendBe16(out, uint16_t(((qRed(p) >> 3) << 11) | ((qGreen(p) >> 2) << 5) | (qBlue(p) >> 3)));
        }
    return out;
}

// The order of the appends is the file layout, and nothing is left out when a value is missing:
// without a summary its fields are written as zeros, while machine and profile values are still
// stored. Both pictures must already have their final size, as their pixels go in unpadded.
QByteArray GooWriter::head(const Inputs& in, int layerCount, const QImage& small, const QImage& large)
{
    const SliceSaveInputs& m = in.save;
    const ProfilePrintPara& p = m.profile;
    const PrintSummary& s = m.summary;
    const bool has = m.hasSummary;
    const bool byRests = has && s.printWaitMode == 0;
    const auto f = [has](double v) { return has ? float(v) : 0.0f; };
    // Rest times count only in wait mode 0; in the other modes the light-off time below is filled
    // instead.
    const auto rest = [byRests](double v) { return byRests ? float(v) : 0.0f; };

    QByteArray out;
    out.reserve(kHeadSize);
    appendText(out, QStringLiteral("V3.0"), 4);
    out += magic();
    appendText(out, QString::fromLatin1(kSoftwareName), 32);
    appendText(out, QString::fromLatin1(kSoftwareVersion), 24);
    appendText(out, in.writtenAt, 24);
    appendText(out, in.printerName, 32);
    appendText(out, m.machineType, 32);
    appendText(out, in.profileName, 32);
    L::appendBe16(out, uint16_t(p.antiAliasLevel));
    // Scales a grey of 0 to 255 down to 0 to 8, rounding down: 30 gives 0, 31 gives 1 and 255
    // gives 8.
    L::appendBe16(out, uint16_t((p.minGreyLevel * 8 + 8) / 255));
    L::appendBe16(out, uint16_t(p.imageBlurPixel));
    out += previewPixels(small) + kDelimiter;
    out += previewPixels(large) + kDelimiter;
    L::appendBe32(out, uint32_t(layerCount));
    L::appendBe16(out, uint16_t(m.resolutionX));
    L::appendBe16(out, uint16_t(m.resolutionY));
    out.append(char(m.projectType == QLatin1String("LCD_mirror") ? 1 : 0)).append('\0');
    appendBeF32(out, float(m.machineWidth));
    appendBeF32(out, float(m.machineDepth));
    appendBeF32(out, float(m.machineHeight));
    appendBeF32(out, f(s.layerHeight));
    appendBeF32(out, f(s.normalExposureTime));
    out.append(char(has ? 1 : 0));
    appendBeF32(out, has && s.printWaitMode != 0 ? float(s.lightOffTime) : 0.0f);
    for (double v : {s.bottomRestTimeBeforeLift, s.bottomRestTimeAfterLift, s.bottomRestTimeAfterRetract,
                     s.normalRestTimeBeforeLift, s.normalRestTimeAfterLift, s.normalRestTimeAfterRetract})
        appendBeF32(out, rest(v));
    appendBeF32(out, f(s.bottomLayerExposureTime));
    L::appendBe32(out, has ? uint32_t(s.bottomLayerCount) : 0u);
    // The first drop height is derived so that both drops together undo both lifts: lifts of 3 and
    // 4 with a second drop of 2 give a first drop of 5.
    for (double v : {s.bottomLayerLiftHeight, s.bottomLayerLiftSpeed, s.normalLayerLiftHeight, s.normalLayerLiftSpeed,
                     s.bottomLayerLiftHeight2 + s.bottomLayerLiftHeight - s.bottomLayerDropHeight2,
                     s.bottomLayerDropSpeed,
                     s.normalLayerLiftHeight2 + s.normalLayerLiftHeight - s.normalLayerDropHeight2,
                     s.normalLayerDropSpeed, s.bottomLayerLiftHeight2, s.bottomLayerLiftSpeed2,
                     s.normalLayerLiftHeight2, s.normalLayerLiftSpeed2, s.bottomLayerDropHeight2,
                     s.bottomLayerDropSpeed2, s.normalLayerDropHeight2, s.normalLayerDropSpeed2})
        appendBeF32(out, f(v));
    L::appendBe16(out, uint16_t(p.bottomLightIntensityPWM));
    L::appendBe16(out, uint16_t(p.normalLightIntensityPWM));
    out.append('\0'); // advanced mode
    L::appendBe32(out, has ? saturatingCast<uint32_t>(s.printTimeSeconds) : 0u);
    appendBeF32(out, f(s.volume * 1000));
    appendBeF32(out, f(s.weight));
    appendBeF32(out, f(s.priceValue));
    appendText(out, m.resinUnit, 8);
    // The size of the whole head, which is where the first layer record starts: the bytes so far
    // plus this field's 4, the flag's 1 and the transition count's 2. A field added after it must
    // raise the 7.
    L::appendBe32(out, uint32_t(out.size() + 7));
    out.append(char(has ? 1 : 0));
    L::appendBe16(out, has ? uint16_t(s.transitionLayerCount) : uint16_t(0));
    return out;
}

// `i` counts from 0 while heights count from 1, so with 0.05 layers the first record says 0.05 and
// the tenth 0.5. A bottom layer count of 5 makes layers 0 to 4 bottom layers.
QByteArray GooWriter::layerRecord(const SliceSaveInputs& in, int i)
{
    const PrintSummary& s = in.summary;
    const bool has = in.hasSummary;
    const bool bottom = i < s.bottomLayerCount;
    const auto f = [has](double v) { return has ? float(v) : 0.0f; };
    const auto pick = [bottom](double b, double n) { return bottom ? b : n; };
    const bool byRests = s.printWaitMode == 0;
    const double lift = pick(s.bottomLayerLiftHeight, s.normalLayerLiftHeight);
    const double lift2 = pick(s.bottomLayerLiftHeight2, s.normalLayerLiftHeight2);
    const double drop2 = pick(s.bottomLayerDropHeight2, s.normalLayerDropHeight2);
    QByteArray out;
    L::appendBe16(out, 0);
    appendBeF32(out, f((i + 1) * s.layerHeight));
    appendBeF32(out, f((i + 1) * s.layerHeight));
    appendBeF32(out, f(pick(s.bottomLayerExposureTime, s.normalExposureTime)));
    appendBeF32(out, f(s.printWaitMode == 1 ? pick(s.bottomLightOffTime, s.lightOffTime) : 0.0));
    for (double v : {s.normalRestTimeBeforeLift, s.normalRestTimeAfterLift, s.normalRestTimeAfterRetract})
        appendBeF32(out, f(byRests ? v : 0.0));
    // The fifth value is the first drop, derived as in head() but from this layer's own heights.
    for (double v : {lift, pick(s.bottomLayerLiftSpeed, s.normalLayerLiftSpeed), lift2,
                     pick(s.bottomLayerLiftSpeed2, s.normalLayerLiftSpeed2), lift + lift2 - drop2,
                     pick(s.bottomLayerDropSpeed, s.normalLayerDropSpeed), drop2,
                     pick(s.bottomLayerDropSpeed2, s.normalLayerDropSpeed2)})
        appendBeF32(out, f(v));
    // Light intensity comes from the profile, so it is stored even without a summary; the bottom
    // value then does not apply.
    L::appendBe16(out, uint16_t(bottom && has ? in.profile.bottomLightIntensityPWM
                                              : in.profile.normalLightIntensityPWM));
    return out + kDelimiter;
}

// Needs kCodesLead free bytes right before `codesAt` and nothing after the codes.
void GooWriter::frameCodes(Bytes& out, size_t codesAt)
{
    const uint32_t size = uint32_t(out.size() - codesAt);
    // This pointer is good only until the push_back below, which may move the buffer; the lead is
    // therefore filled first.
    uint8_t* lead = out.data() + codesAt - kCodesLead;
    qToBigEndian(size + 2, lead);
    lead[4] = kStartByte;
    const uint8_t checksum = GooLayerCodec::gooChecksum(out.data() + codesAt, size);
    out.push_back(checksum);
    out.insert(out.end(), kDelimiter.constBegin(), kDelimiter.constEnd());
}

// Replaces whatever `out` held, so a buffer can be reused. `code` must only append: the lead is
// reserved before it runs because the length is known only afterwards. The start of the codes is
// kept as an offset, since appending may move the buffer.
void GooWriter::storedLayer(const SliceSaveInputs& in, int layer, Bytes& out, const std::function<void(Bytes&)>& code)
{
    const QByteArray record = layerRecord(in, layer);
    out.assign(record.constBegin(), record.constEnd());
    out.resize(out.size() + kCodesLead);
    const size_t codesAt = out.size();
    code(out);
    frameCodes(out, codesAt);
}

int GooWriter::write(const QString& path)
{
    const SliceSaveInputs& m = in_.save;
    const bool sliced = source_.ensureSlicedWithoutWallThickness();
    const int layerCount = sliced ? source_.layerCount() : 0;
    // Checked before the output is opened, so an empty result does not touch the path.
    if (layerCount <= 0 || m.resolutionX <= 0 || m.resolutionY <= 0) {
        error_ = QCoreApplication::translate("GooDlpFormat", "There are no sliced layers to save.");
        return MeshLoaderBase::errOwnMessage;
    }
    SliceFileOutput out(path);
    if (!out.open())
        return MeshLoaderBase::errWrite;
    QFile& f = out.file();
    // The third view is captured like the other files' but not stored.
    const QList<QImage> views = source_.scenePictures(QStringLiteral("0,1,2"));
    // value() gives a null image instead of failing when fewer views were captured.
    const QByteArray headBytes =
        head(in_, layerCount, SlicerScreenshots::fitImage(views.value(0), kPreviewSmall, kPreviewSmall, true),
             SlicerScreenshots::fitImage(views.value(1), kPreviewLarge, kPreviewLarge, true));
    if (f.write(headBytes) != headBytes.size())
        return MeshLoaderBase::errWrite;

    const bool goo = isGooPath(path);
    // Widened before multiplying, so the product is not formed in signed int.
    const uint32_t pixels = uint32_t(m.resolutionX) * uint32_t(m.resolutionY);
    CxdlpLayerRing ring(source_, m.resolutionX, m.resolutionY, cancel_, progress_);
    // The workers make each layer as it is stored, record and framing too:
    // the job thread only writes them out.
    const auto encode = [&m, pixels, goo](int layer, const uint16_t* image, Bytes& bytes) {
        storedLayer(m, layer, bytes, [&](Bytes& codes) { GooLayerCodec::encodeImage(image, pixels, codes, goo); });
    };
    ring.setRunEncoder([&m, goo](int layer, const LayerRunImage& runs, Bytes& bytes) {
        storedLayer(m, layer, bytes, [&](Bytes& codes) { GooLayerCodec::encodeRunImage(runs, codes, goo); });
    });
    // Appends without looking at the layer number, so the file order is the order of these calls.
    // A short write counts as a failure.
    const auto store = [&f](int, const Bytes& bytes) {
        return f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
    };
    // Uses the same mirror test as the flag in the head, so the stored pixels and that flag agree.
    const std::vector<int> flips = flipsFor(m.machineType, goo, m.projectType == QLatin1String("LCD_mirror"));
    switch (ring.run(layerCount, flips, encode, store)) {
    case CxdlpLayerRing::Outcome::Cancelled:
        out.discard();
        // Cancelling returns 0 just as a finished save does; the result alone does not tell them
        // apart.
        return 0;
    case CxdlpLayerRing::Outcome::LayerMissing:
        out.discard();
        error_ = ring.error();
        return MeshLoaderBase::errOwnMessage;
    case CxdlpLayerRing::Outcome::StoreFailed:
        return MeshLoaderBase::errWrite;
    case CxdlpLayerRing::Outcome::Done:
        break;
    }
    // The ending must follow the last layer, and the file is closed before commit() below decides
    // the result.
    if (f.write(ending()) != ending().size() || !out.close())
        return MeshLoaderBase::errWrite;
    if (progress_)
        progress_(0.0f);
    return out.commit() ? 0 : MeshLoaderBase::errWrite;
}

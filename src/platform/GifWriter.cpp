#include "platform/GifWriter.h"

#include <gif_lib.h>

#include <QByteArray>

#include <limits>

namespace {
constexpr int kTableSize = 256;

int distance(QRgb a, QRgb b)
{
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}
} // namespace

GifWriter::GifWriter(const QString& path) : file_(path) {}

GifWriter::~GifWriter()
{
    close_();
    file_.cancelWriting();
}

int GifWriter::writeBytes_(GifFileType* gif, const unsigned char* bytes, int length)
{
    auto* file = static_cast<QSaveFile*>(gif->UserData);
    const qint64 written = file->write(reinterpret_cast<const char*>(bytes), length);
    return written == length ? length : 0;
}

bool GifWriter::fail_(const QString& what, int gifError)
{
    error_ = what;
    if (gifError != 0)
        error_ += QStringLiteral(": ") + QString::fromLatin1(GifErrorString(gifError));
    if (file_.error() != QFileDevice::NoError)
        error_ += QStringLiteral(" (") + file_.errorString() + QLatin1Char(')');
    close_();
    file_.cancelWriting();
    return false;
}

void GifWriter::close_()
{
    if (!gif_)
        return;
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
}

bool GifWriter::begin(QSize size, const QVector<QRgb>& palette, QRgb background, int loopCount)
{
    if (size.isEmpty() || size.width() > 0xFFFF || size.height() > 0xFFFF)
        return fail_(QStringLiteral("Invalid GIF size"), 0);
    if (palette.isEmpty() || palette.size() > kTableSize)
        return fail_(QStringLiteral("A GIF palette holds 1 to 256 colours"), 0);
    if (!file_.open(QIODevice::WriteOnly))
        return fail_(QStringLiteral("Cannot open the file for writing"), 0);
    int error = 0;
    gif_ = EGifOpen(&file_, &GifWriter::writeBytes_, &error);
    if (!gif_)
        return fail_(QStringLiteral("Cannot start the GIF stream"), error);
    EGifSetGifVersion(gif_, true);

    size_ = size;
    palette_ = palette;
    indexCache_.clear();
    GifColorType colours[kTableSize] = {};
    for (int i = 0; i < palette.size(); ++i)
        colours[i] = {GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])), GifByteType(qBlue(palette[i]))};
    ColorMapObject* map = GifMakeMapObject(kTableSize, colours);
    if (!map)
        return fail_(QStringLiteral("Out of memory for the GIF palette"), 0);
    const int backgroundIndex = paletteIndex(background);
    const int put = EGifPutScreenDesc(gif_, size.width(), size.height(), 8, backgroundIndex, map);
    GifFreeMapObject(map);
    if (put != GIF_OK)
        return fail_(QStringLiteral("Cannot write the GIF header"), gif_->Error);
    return putLoopBlock_(loopCount);
}

bool GifWriter::putLoopBlock_(int loopCount)
{
    static const char application[] = "NETSCAPE2.0";
    const GifByteType loop[3] = {1, GifByteType(loopCount & 0xFF), GifByteType((loopCount >> 8) & 0xFF)};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK
        || EGifPutExtensionBlock(gif_, 11, application) != GIF_OK
        || EGifPutExtensionBlock(gif_, 3, loop) != GIF_OK || EGifPutExtensionTrailer(gif_) != GIF_OK)
        return fail_(QStringLiteral("Cannot write the GIF loop block"), gif_->Error);
    return true;
}

int GifWriter::paletteIndex(QRgb colour)
{
    colour |= 0xFF000000u;
    const auto cached = indexCache_.constFind(colour);
    if (cached != indexCache_.constEnd())
        return cached.value();
    int best = 0, bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < palette_.size() && bestDistance > 0; ++i) {
        const int d = distance(colour, palette_[i]);
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    indexCache_.insert(colour, best);
    return best;
}

bool GifWriter::addFrame(const QImage& frame, int delayMs)
{
    if (!gif_)
        return fail_(QStringLiteral("The GIF stream is not open"), 0);
    if (frame.size() != size_)
        return fail_(QStringLiteral("A GIF frame differs from the screen size"), 0);
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = std::max(0, std::min(delayMs / 10, 0xFFFF));
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_OK)
        return fail_(QStringLiteral("Cannot write a GIF frame's timing"), gif_->Error);
    if (EGifPutImageDesc(gif_, 0, 0, size_.width(), size_.height(), false, nullptr) != GIF_OK)
        return fail_(QStringLiteral("Cannot write a GIF frame header"), gif_->Error);
    const QImage rgb = frame.convertToFormat(QImage::Format_RGB32);
    QByteArray line(size_.width(), '\0');
    for (int y = 0; y < size_.height(); ++y) {
        const QRgb* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < size_.width(); ++x)
            line[x] = char(paletteIndex(pixels[x]));
        if (EGifPutLine(gif_, reinterpret_cast<GifPixelType*>(line.data()), size_.width()) != GIF_OK)
            return fail_(QStringLiteral("Cannot write a GIF frame"), gif_->Error);
    }
    return true;
}

bool GifWriter::finish()
{
    if (!gif_)
        return fail_(QStringLiteral("The GIF stream is not open"), 0);
    int error = 0;
    const int closed = EGifCloseFile(gif_, &error);
    gif_ = nullptr;
    if (closed != GIF_OK)
        return fail_(QStringLiteral("Cannot end the GIF stream"), error);
    if (!file_.commit())
        return fail_(QStringLiteral("Cannot save the GIF file"), 0);
    return true;
}

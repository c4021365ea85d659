/*
 * Converts numbers, texts, preview pictures and layer lines to and from the bytes of a cxdlp file.
 * The functions are static and share just constants and one fixed table, so they can be called in
 * any order. Count and text fields are big-endian, while preview words go out low byte first. A
 * layer passes through buildLayerLines and packLine on its way to a file, and through unpackLine
 * and paintLayerLines on its way back.
 */
#include "formats/CxdlpLayout.h"

#include "core/NumberText.h"

#include <QMap>
#include <QtEndian>

const char* const CxdlpLayout::kMagic = "CXSW3DV2";
const char* const CxdlpLayout::kSlicerVersion = "v1.9.5";
const char* const CxdlpLayout::kEnding = "CXSW3D";

namespace {

// Built on the first call and kept from then on. QMap keeps its keys sorted, which makes the
// search in machineTypeFor run in name order.
const QMap<QString, QString>& modelCodes()
{
    static const QMap<QString, QString> codes{
        {QStringLiteral("ZIDUV-LITE"), QStringLiteral("CL-89L")},
        {QStringLiteral("ZIDUV-ONE"), QStringLiteral("CL-60")},
        {QStringLiteral("ZIDUV-ONE PRO"), QStringLiteral("CL-70")},
        {QStringLiteral("ZIDUV-ONE PLUS"), QStringLiteral("CL-79")},
        {QStringLiteral("ZIDUV-RAY"), QStringLiteral("CL925")},
        {QStringLiteral("ZIDUV-MAGE"), QStringLiteral("CL-103L")},
        {QStringLiteral("ZIDUV-MAGE PRO"), QStringLiteral("CL-103")},
        {QStringLiteral("CREALITY CL-103"), QStringLiteral("CREALITY CL-103")},
        {QStringLiteral("CREALITY CL-103L"), QStringLiteral("CREALITY CL-103L")},
    };
    return codes;
}

// As a prefix this matches both CL-103 and CL-103L of the table, and longer names that begin the
// same way.
const QLatin1String kNewerPrefix("CREALITY CL-103");

// Bit 5 is the lowest green bit of an RGB565 word, so marking runs costs one step of green
// precision.
constexpr uint16_t kRunFlag = 0x20;
// The run length less one goes into the low 12 bits. The longest run, 4095, gives 4094 = 0xFFE,
// which leaves the 0x3 on top untouched.
constexpr uint16_t kRunLengthBase = 0x3000;
constexpr int kMaxPreviewRun = 4095;

void appendLe16(QByteArray& out, uint16_t word)
{
    out.append(char(word & 0xFF)).append(char(word >> 8));
}

// Keeps the top 5, 6 and 5 bits of red, green and blue: pure red (255, 0, 0) becomes 31 << 11 =
// 0xF800.
uint16_t rgb565(QRgb pixel)
{
    return uint16_t(((qRed(pixel) >> 3) << 11) | ((qGreen(pixel) >> 2) << 5) | (qBlue(pixel) >> 3));
}

// Five red pixels (0xF800) become the words 0xF820 and 0x3004, stored as 20 F8 04 30. A length of
// zero writes nothing, which lets encodePreviewRuns call this before its first run and right after
// a full one.
void putPreviewRun(QByteArray& out, uint16_t colour, int length)
{
    if (length <= 0)
        return;
    // A run takes two words whatever its length, so one or two pixels are no longer as plain
    // words. The flag bit is cleared in them, or a colour with that green bit set would read as
    // the start of a run.
    if (length < 3) {
        for (int k = 0; k < length; ++k)
            appendLe16(out, colour & ~kRunFlag);
        return;
    }
    appendLe16(out, colour | kRunFlag);
    appendLe16(out, uint16_t(kRunLengthBase | (length - 1)));
}

} // namespace

QString CxdlpLayout::modelCodeFor(const QString& machineType)
{
    return modelCodes().value(machineType);
}

QString CxdlpLayout::machineTypeFor(const QString& code)
{
    const QMap<QString, QString>& codes = modelCodes();
    // The table is keyed by machine type, so the way back is a linear search. An unlisted code
    // gives an empty string.
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        if (it.value() == code)
            return it.key();
    return QString();
}

int CxdlpLayout::layoutVersionFor(const QString& machineType)
{
    // The condition takes in both tests before the ?: is applied: "CREALITY CL-103L" and
    // "ZIDUV-MAGE PRO" give 4, "ZIDUV-RAY" gives 3.
    return machineType.startsWith(kNewerPrefix) || machineType.contains(QLatin1String("ZIDUV-MAGE")) ? 4 : 3;
}

bool CxdlpLayout::isFamilyPrinter(bool isZiduv, const QString& machineType)
{
    return isZiduv || machineType.startsWith(kNewerPrefix);
}

void CxdlpLayout::appendBe16(QByteArray& out, uint16_t value)
{
    out.append(char(value >> 8)).append(char(value & 0xFF));
}

void CxdlpLayout::appendBe32(QByteArray& out, uint32_t value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

uint16_t CxdlpLayout::be16(const char* data)
{
    return qFromBigEndian<uint16_t>(data);
}

uint32_t CxdlpLayout::be32(const char* data)
{
    return qFromBigEndian<uint32_t>(data);
}

void CxdlpLayout::appendSizedText(QByteArray& out, const QByteArray& text)
{
    // The count includes the terminating zero: "CL-60" is stored as the count 6 followed by six
    // bytes.
    appendBe32(out, uint32_t(text.size() + 1));
    out.append(text).append('\0');
}

// 0.05 becomes the text "0.05", so the count 8 and the bytes 00 30 00 2E 00 30 00 35. The count
// stays twice the length of the formatted text even when characters are dropped, because each
// dropped one is made up for by two zero bytes.
QByteArray CxdlpLayout::numberToWideText(double value)
{
    const QString text = QString::number(value, 'g', 6);
    QByteArray wide;
    int dropped = 0;
    for (QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('.'))
            wide.append('\0').append(char(c.toLatin1()));
        else
            ++dropped;
    }
    wide.append(QByteArray(2 * dropped, '\0'));
    QByteArray out;
    appendBe32(out, uint32_t(wide.size()));
    return out + wide;
}

QString CxdlpLayout::wideText(const QByteArray& wide)
{
    QString text;
    // An odd byte at the end is ignored. The casts to uint8_t keep bytes from 0x80 up from being
    // sign-extended into the other half of the character.
    for (int i = 0; i + 1 < wide.size(); i += 2) {
        const QChar c(ushort((uint8_t(wide[i]) << 8) | uint8_t(wide[i + 1])));
        if (c.isNull())
            break;
        text.append(c);
    }
    return text;
}

// A field that reads 0 and one that is no number both return 0; ok is what tells them apart.
float CxdlpLayout::wideTextToFloat(const QByteArray& wide, bool* ok)
{
    const std::optional<float> value = NumberText::toFloat(wideText(wide));
    if (ok)
        *ok = value.has_value();
    return value.value_or(0.0f);
}

QByteArray CxdlpLayout::packPreviewPixels(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    out.reserve(image.width() * image.height() * 2);
    // The column is the outer loop, unlike in encodePreviewRuns. Each pixel takes two bytes, so a
    // 116 x 116 picture gives 26912 bytes.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            appendLe16(out, rgb565(image.pixel(x, y)));
    return out;
}

// Colour and length carry over from one row to the next, so a run may go on past a row end; a
// reader has to count pixels over the whole picture.
QByteArray CxdlpLayout::encodePreviewRuns(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QByteArray out;
    uint16_t colour = 0;
    int length = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Pixels are compared after the reduction to RGB565, so shades that differ just in the
            // dropped bits join one run.
            const uint16_t c = rgb565(row[x]);
            // The length test keeps the first pixel from counting as a continuation when it is
            // black, the colour the loop starts with.
            if (c == colour && length > 0) {
                if (++length == kMaxPreviewRun) {
                    putPreviewRun(out, colour, length);
                    // With the length back at 0, the next equal pixel fails the test above and
                    // opens a new run.
                    length = 0;
                }
                continue;
            }
            putPreviewRun(out, colour, length);
            colour = c;
            length = 1;
        }
    }
    // The last run has no following colour to end it and must be written here.
    putPreviewRun(out, colour, length);
    return out;
}

// Lines come out by column and, within a column, from the top down. A column of 0, 5, 5, 0, 9
// gives rows 1..2 with grey 5 and row 4 with grey 9; the zero samples make no line.
std::vector<CxdlpLayout::Line> CxdlpLayout::buildLayerLines(const uint16_t* image, int width, int height)
{
    std::vector<Line> lines;
    for (int x = 0; x < width; ++x) {
        int y = 0;
        while (y < height) {
            const uint16_t value = image[size_t(y) * size_t(width) + size_t(x)];
            int end = y;
            while (end + 1 < height && image[size_t(end + 1) * size_t(width) + size_t(x)] == value)
                ++end;
            if (value != 0)
                lines.push_back(Line{x, y, end, value & 0xFF});
            y = end + 1;
        }
    }
    return lines;
}

// Packs 13 bits of yStart, 13 of yEnd, 14 of x and 8 of grey into 48 bits, so rows must stay
// within 0..8191 and x within 0..16383. Rows 100..1000 at x 300 with grey 255 become 03 20 FA 01
// 2C FF.
void CxdlpLayout::packLine(const Line& l, char out[kLineBytes])
{
    out[0] = char(l.yStart >> 5);
    out[1] = char(((l.yStart & 0x1F) << 3) | ((l.yEnd >> 10) & 0x07));
    out[2] = char((l.yEnd >> 2) & 0xFF);
    out[3] = char(((l.yEnd & 3) << 6) | ((l.x >> 8) & 0x3F));
    out[4] = char(l.x & 0xFF);
    out[5] = char(l.grey);
}

CxdlpLayout::Line CxdlpLayout::unpackLine(const char in[kLineBytes])
{
    // Read as unsigned bytes, because a negative char would spread its sign into the neighbouring
    // fields when shifted.
    const uint8_t* b = reinterpret_cast<const uint8_t*>(in);
    Line l;
    l.yStart = (b[0] << 5) | (b[1] >> 3);
    l.yEnd = ((b[1] & 0x07) << 10) | (b[2] << 2) | (b[3] >> 6);
    l.x = ((b[3] & 0x3F) << 8) | b[4];
    l.grey = b[5];
    return l;
}

void CxdlpLayout::paintLayerLines(const std::vector<Line>& lines, uint8_t* image, int width, int height)
{
    for (const Line& l : lines) {
        if (l.x < 0 || l.x >= width)
            continue;
        // Clamping both ends lets a line that is partly outside draw its inner part; one with
        // yStart beyond yEnd draws nothing.
        for (int y = std::max(l.yStart, 0); y <= std::min(l.yEnd, height - 1); ++y)
            image[size_t(y) * size_t(width) + size_t(l.x)] = uint8_t(l.grey);
    }
}

// Flood fill with its own stack instead of recursion, so a region of millions of pixels cannot
// exhaust the call stack. Returns 0 for a layer without lit pixels.
uint32_t CxdlpLayout::largestLitRegion(const uint16_t* image, int width, int height)
{
    const size_t count = size_t(width) * size_t(height);
    std::vector<uint8_t> seen(count, 0);
    std::vector<size_t> stack;
    uint32_t largest = 0;
    for (size_t start = 0; start < count; ++start) {
        if (seen[start] || image[start] == 0)
            continue;
        uint32_t size = 0;
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t p = stack.back();
            stack.pop_back();
            ++size;
            const size_t x = p % size_t(width);
            auto visit = [&](size_t q) {
                if (!seen[q] && image[q] != 0) {
                    // Marked when pushed, not when popped: otherwise a pixel with several lit
                    // neighbours would be pushed and counted more than once.
                    seen[q] = 1;
                    stack.push_back(q);
                }
            };
            // The column tests stop a step left or right from wrapping into the neighbouring row,
            // whose pixels are adjacent in memory.
            if (x > 0)
                visit(p - 1);
            if (x + 1 < size_t(width))
                visit(p + 1);
            if (p >= size_t(width))
                visit(p - size_t(width));
            if (p + size_t(width) < count)
                visit(p + size_t(width));
        }
        largest = std::max(largest, size);
    }
    return largest;
}

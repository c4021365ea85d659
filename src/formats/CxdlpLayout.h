#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <vector>

// Byte-level pieces of the cxdlp layouts shared by the writer and the
// reader: the model-code table, texts, preview pictures and layer lines.
class CxdlpLayout
{
public:
    static constexpr int kMagicLength = 9; // "CXSW3DV2" and its zero
    static constexpr int kSmallPreviewV3 = 116;
    static constexpr int kLargePreviewV3 = 290;
    static constexpr int kSmallPreviewV4 = 120;
    static constexpr int kLargePreviewV4 = 300;
    static constexpr int kHeaderV4 = 80;
    static constexpr int kPreviewHeaderV4 = 32;
    static constexpr int kBlockA = 68;
    static constexpr int kBlockB = 76;
    static constexpr int kLayerEntry = 40;
    static constexpr int kLayerHeader = 44;
    static constexpr int kPrintBlockV3 = 22;
    static constexpr int kExtraBlockV3 = 20;
    static constexpr int kLineBytes = 6;
    static const char* const kMagic;
    static const char* const kSlicerVersion;
    static const char* const kEnding;

    // One vertical run of a version-3 layer: x, rows yStart..yEnd, grey.
    struct Line
    {
        int x = 0;
        int yStart = 0;
        int yEnd = 0;
        int grey = 0;
        bool operator==(const Line& o) const
        {
            return x == o.x && yStart == o.yStart && yEnd == o.yEnd && grey == o.grey;
        }
    };

    // The printer model code of a machine type; empty when not listed.
    static QString modelCodeFor(const QString& machineType);
    // The first machine type (in name order) whose code is `code`.
    static QString machineTypeFor(const QString& code);
    // 4 for the newer printers of the family, else 3.
    static int layoutVersionFor(const QString& machineType);
    // Whether the family's firmware knows the printer at all.
    static bool isFamilyPrinter(bool isZiduv, const QString& machineType);

    static void appendBe16(QByteArray& out, uint16_t value);
    static void appendBe32(QByteArray& out, uint32_t value);
    static uint16_t be16(const char* data);
    static uint32_t be32(const char* data);
    // A 32-bit big-endian byte count, the text and its terminating zero.
    static void appendSizedText(QByteArray& out, const QByteArray& text);
    // The decimal text ('g', 6 digits) as UTF-16 big-endian with its byte
    // count; characters other than digits and the point become zeros at
    // the end.
    static QByteArray numberToWideText(double value);
    // The text of a UTF-16 big-endian field, up to its first zero.
    static QString wideText(const QByteArray& wide);
    // *ok, when given, tells whether the text was a finite number (0 when not).
    static float wideTextToFloat(const QByteArray& wide, bool* ok = nullptr);

    // RGB565 words, low byte first, column after column.
    static QByteArray packPreviewPixels(const QImage& picture);
    // RGB565 words row by row with runs of 3..4095 equal pixels marked by
    // bit 5 and followed by 0x3000 | (n - 1).
    static QByteArray encodePreviewRuns(const QImage& picture);

    static std::vector<Line> buildLayerLines(const uint16_t* image, int width, int height);
    static void packLine(const Line& line, char out[kLineBytes]);
    static Line unpackLine(const char in[kLineBytes]);
    // Draws lines into width x height zeroed bytes, skipping what lies outside.
    static void paintLayerLines(const std::vector<Line>& lines, uint8_t* image, int width, int height);
    // Pixels of the largest 4-connected region of samples above 0.
    static uint32_t largestLitRegion(const uint16_t* image, int width, int height);
};

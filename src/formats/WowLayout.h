#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class LayerRunImage;

// The G-code slice files ".wow" (one bit a pixel) and ".fhd" (a PNG a
// layer): each layer's image sits between a "{{" line and a "}}" line.
// Stored images are mirrored left to right against the slicer's.
class WowLayout
{
public:
    static int bytesPerRow(int width) { return (width + 7) / 8; }
    // Real numbers in the shortest general form of six significant digits.
    static QString number(double value) { return QString::number(value, 'g', 6); }

    // ".fhd" (any case) holds PNG blocks.
    static bool isPngPath(const QString& path);

    // Encodes width x height samples (already mirrored): bits of the samples
    // above 127, or a PNG of 8-bit greys.
    static QByteArray encodeBits(const uint16_t* samples, int width, int height);
    static QByteArray encodePng(const uint16_t* samples, int width, int height);
    // The same from a layer's runs; nothing when a run's grey lies outside
    // 0..255 (the caller codes the samples then).
    static QByteArray encodeBits(const LayerRunImage& runs);
    static QByteArray encodePng(const LayerRunImage& runs);
};

// The numbers after key in a line, split at separator: false (values left
// alone) when the key is given and missing or the count of parts differs.
bool parseNumberPair(QString line, QString key, QString separator, float& a, float& b);
bool parseNumberTriple(QString line, QString key, QString separator, float& a, float& b, float& c);
bool parseIntPair(QString line, QString key, QString separator, int& a, int& b);

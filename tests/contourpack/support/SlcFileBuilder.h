#ifndef TESTS_CONTOURPACK_SLCFILEBUILDER_H
#define TESTS_CONTOURPACK_SLCFILEBUILDER_H

#include <QByteArray>
#include <QString>
#include <QVector>

// Assembles SLC contour files byte by byte, well formed or deliberately
// damaged, for the conversion tests.
class SlcFileBuilder
{
public:
    using Boundary = QVector<float>; // x0, y0, x1, y1, ... (mm)

    // Header text padded to the given length, then CR LF SUB and the
    // reserved bytes.
    SlcFileBuilder& header(int textLength = -1);
    SlcFileBuilder& headerWithoutTerminator(int textLength);
    // Count byte and one entry (0 mm, thickness) per thickness given.
    SlcFileBuilder& samplingTable(const QVector<float>& thicknesses = {0.05f});
    SlcFileBuilder& layer(float minZ, const QVector<Boundary>& boundaries);
    SlcFileBuilder& endMarker();

    SlcFileBuilder& uint8(quint8 value);
    SlcFileBuilder& uint32(quint32 value);
    SlcFileBuilder& float32(float value);

    // Drops the last count bytes written.
    SlcFileBuilder& cut(int count);

    const QByteArray& bytes() const { return bytes_; }
    bool save(const QString& path) const;

    // A closed square boundary of the given half edge around (cx, cy).
    static Boundary square(float cx, float cy, float halfEdge);

private:
    QByteArray bytes_;
};

#endif

#include <QBuffer>
#include <QTest>
#include <QtEndian>

#include "core/Box3f.h"
#include "formats/SlcLayout.h"

#include <cstring>

// The SLC bytes both sides agree on and what the reader tolerates.
class TestSlcLayout : public QObject
{
    Q_OBJECT
private slots:
    void leadInKeepsThePublishedStructure();
    void terminatorMustStartByOffset2046_data();
    void terminatorMustStartByOffset2046();
    void emptySamplingTableIsInvalid();
    void fileEndingAfterTheTableHasNoLayers();
    void recordsReadUntilEndMarkerOrShortRead();
    void emptyAndOversizedBoundariesAreSkipped();
    void drawingLimitEndsTheRecord();
    void thicknessAtHeight_data();
    void thicknessAtHeight();
};

namespace {
QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray f32(float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
}

QByteArray headWithText(int length, int count = 1)
{
    QByteArray out(length, 'x');
    out += "\r\n\x1a";
    out += QByteArray(256, '\0');
    out += char(count);
    for (int i = 0; i < count; ++i)
        out += f32(0) + f32(0.05f) + f32(0) + f32(0);
    return out;
}

QByteArray square()
{
    QByteArray out = u32(5) + u32(0);
    const float pts[] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
    for (float p : pts)
        out += f32(p);
    return out;
}

bool readHead(QByteArray& bytes, QBuffer& buffer, std::vector<SlcSamplingEntry>& table)
{
    buffer.setBuffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return SlcLayout::readLeadIn(buffer, table);
}
} // namespace

void TestSlcLayout::leadInKeepsThePublishedStructure()
{
    const Box3f box = Box3f::fromTwoPoints(QVector3D(-10, -5, 0), QVector3D(10, 5, 12.5f), true);
    const QByteArray text("-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE Default -EXTENTS -10,10 -5,5 0,12.5");
    QCOMPARE(SlcLayout::headerText(QStringLiteral("Default"), box), text);
    const QByteArray lead = SlcLayout::leadIn(QStringLiteral("Default"), box, 0.05f);
    QCOMPARE(lead.size(), text.size() + 3 + 256 + 1 + 16);
    QCOMPARE(lead.mid(text.size(), 3), QByteArray("\r\n\x1a"));
    QCOMPARE(lead.mid(text.size() + 3, 256), QByteArray(256, '\0'));
    QCOMPARE(int(lead.at(text.size() + 259)), 1);
    QCOMPARE(lead.mid(text.size() + 260), f32(0) + f32(0.05f) + f32(0) + f32(0));
    QCOMPARE(SlcLayout::endRecord(), f32(0) + u32(0xFFFFFFFFu));
}

void TestSlcLayout::terminatorMustStartByOffset2046_data()
{
    QTest::addColumn<int>("textLength");
    QTest::addColumn<bool>("valid");
    QTest::newRow("2046") << 2046 << true;
    QTest::newRow("2047") << 2047 << false;
    QTest::newRow("short") << 10 << true;
}

void TestSlcLayout::terminatorMustStartByOffset2046()
{
    QFETCH(int, textLength);
    QFETCH(bool, valid);
    QByteArray bytes = headWithText(textLength);
    QBuffer buffer;
    std::vector<SlcSamplingEntry> table;
    QCOMPARE(readHead(bytes, buffer, table), valid);
    QByteArray none(3000, 'x');
    QBuffer noTerminator;
    QVERIFY(!readHead(none, noTerminator, table));
}

void TestSlcLayout::emptySamplingTableIsInvalid()
{
    QByteArray bytes = headWithText(20, 0);
    QBuffer buffer;
    std::vector<SlcSamplingEntry> table;
    QVERIFY(!readHead(bytes, buffer, table));
}

void TestSlcLayout::fileEndingAfterTheTableHasNoLayers()
{
    QByteArray bytes = headWithText(20);
    QBuffer buffer;
    std::vector<SlcSamplingEntry> table;
    QVERIFY(readHead(bytes, buffer, table));
    QCOMPARE(table.size(), size_t(1));
    QCOMPARE(table[0].thickness, 0.05f);
    float z = 0;
    QVERIFY(!SlcLayout::readLayerRecord(buffer, z, nullptr));
}

void TestSlcLayout::recordsReadUntilEndMarkerOrShortRead()
{
    // Two complete records, no end marker: both are read, then the section ends.
    QByteArray bytes = headWithText(20) + f32(0) + u32(1) + square() + f32(0.05f) + u32(0);
    QBuffer buffer;
    std::vector<SlcSamplingEntry> table;
    QVERIFY(readHead(bytes, buffer, table));
    std::vector<SlcLayout::Boundary> boundaries;
    float z = -1;
    QVERIFY(SlcLayout::readLayerRecord(buffer, z, &boundaries));
    QCOMPARE(z, 0.0f);
    QCOMPARE(boundaries.size(), size_t(1));
    QCOMPARE(boundaries[0].size(), size_t(5));
    QCOMPARE(boundaries[0][2], QVector2D(1, 1));
    QVERIFY(SlcLayout::readLayerRecord(buffer, z, &boundaries));
    QCOMPARE(z, 0.05f);
    QVERIFY(boundaries.empty());
    QVERIFY(!SlcLayout::readLayerRecord(buffer, z, &boundaries));

    QByteArray marked = headWithText(20) + f32(0) + u32(0xFFFFFFFFu) + f32(0) + u32(0);
    QBuffer second;
    QVERIFY(readHead(marked, second, table));
    QVERIFY(!SlcLayout::readLayerRecord(second, z, &boundaries));
}

void TestSlcLayout::emptyAndOversizedBoundariesAreSkipped()
{
    // A zero-vertex boundary is skipped without ending the layer; a count
    // larger than the rest of the file is taken as cut off, not allocated.
    QByteArray bytes = headWithText(20) + f32(0) + u32(3) + u32(0) + u32(0) + square() + u32(0x7FFFFFFFu) + u32(0)
                       + f32(1) + f32(2);
    QBuffer buffer;
    std::vector<SlcSamplingEntry> table;
    QVERIFY(readHead(bytes, buffer, table));
    std::vector<SlcLayout::Boundary> boundaries;
    float z = 0;
    QVERIFY(SlcLayout::readLayerRecord(buffer, z, &boundaries));
    QCOMPARE(boundaries.size(), size_t(1));
    QCOMPARE(boundaries[0].size(), size_t(5));
    QVERIFY(buffer.atEnd());
}

void TestSlcLayout::drawingLimitEndsTheRecord()
{
    QByteArray bytes = headWithText(20) + f32(0) + u32(2) + square() + square();
    QBuffer buffer;
    std::vector<SlcSamplingEntry> table;
    QVERIFY(readHead(bytes, buffer, table));
    std::vector<SlcLayout::Boundary> boundaries;
    float z = 0;
    bool cut = false;
    QVERIFY(SlcLayout::readLayerRecord(buffer, z, &boundaries, 4, &cut));
    QVERIFY(cut);
    QVERIFY(boundaries.empty());
}

void TestSlcLayout::thicknessAtHeight_data()
{
    QTest::addColumn<float>("firstMinZ");
    QTest::addColumn<float>("z");
    QTest::addColumn<float>("top");
    QTest::newRow("first entry") << 0.0f << 0.5f << 0.55f;
    QTest::newRow("second entry") << 0.0f << 1.0f << 1.1f;
    QTest::newRow("before every entry") << 2.0f << 1.0f << 1.1f;
}

void TestSlcLayout::thicknessAtHeight()
{
    QFETCH(float, firstMinZ);
    QFETCH(float, z);
    QFETCH(float, top);
    std::vector<SlcSamplingEntry> table{{firstMinZ, 0.05f, 0, 0}, {std::max(firstMinZ, 1.0f), 0.1f, 0, 0}};
    QCOMPARE(z + SlcLayout::thicknessAt(table, z), top);
}

QTEST_APPLESS_MAIN(TestSlcLayout)
#include "tst_SlcLayout.moc"

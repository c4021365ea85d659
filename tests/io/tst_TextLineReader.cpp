/*
 * Holds TextLineReader to the lines that Qt's own QIODevice::readLine() gives for the same bytes.
 * linesOf() collects what the reader hands out, linesOfReadLine() builds the reference list, and
 * the cases compare the two over a QBuffer and over a sequential device. The size limit counts the
 * closing NUL, so a limit of 10 leaves 9 bytes of text a piece and a longer line comes out in
 * several pieces. Further cases check the cut flag, a start in mid-device and the progress
 * fraction.
 */
#include "io/TextLineReader.h"

#include <QBuffer>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A device that hands out at most a few bytes a read call, as a pipe may.
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(const QByteArray& data) : data_(data) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* out, qint64 maxSize) override
    {
        // At the end of the data the third term is 0, so nothing is copied and 0 is returned. For
        // a caller with room enough, 20 bytes come as 7, 7 and 6.
        const qint64 n = std::min<qint64>({maxSize, 7, data_.size() - at_});
        std::memcpy(out, data_.constData() + at_, size_t(n));
        at_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    qint64 at_ = 0;
};

QList<QByteArray> linesOfReadLine(const QByteArray& data, int maxSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QList<QByteArray> lines;
    std::vector<char> piece(static_cast<size_t>(maxSize));
    // readLine() stores at most maxSize - 1 bytes and a NUL. A blank line still counts 1 for its
    // newline, so the loop stops at the end of the data and not at an empty line.
    while (buffer.readLine(piece.data(), maxSize) > 0)
        lines.append(QByteArray(piece.data()));
    return lines;
}

QList<QByteArray> linesOf(QIODevice& device, int maxSize)
{
    TextLineReader reader(device, maxSize);
    QList<QByteArray> lines;
    while (const char* line = reader.nextLine())
        lines.append(QByteArray(line));
    return lines;
}

// Lines of every length from empty to three times the limit, so that the
// ends of lines fall on every side of the reader's block bounds.
QByteArray linesOfManyLengths(int count)
{
    QByteArray data;
    for (int i = 0; i < count; ++i)
        data.append(QByteArray((i * 37) % 3100, char('a' + i % 26))).append(i % 5 == 0 ? "\r\n" : "\n");
    return data;
}

} // namespace

class tst_TextLineReader : public QObject
{
    Q_OBJECT
private slots:
    void sameLinesAsReadLine_data();
    void sameLinesAsReadLine();
    void deviceGivingFewBytesAtATime();
    void cutLinesAreTold_data();
    void cutLinesAreTold();
    void readsFromThePositionOn();
    void fractionReadReachesOne();
};

void tst_TextLineReader::sameLinesAsReadLine_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("maxSize");
    QTest::newRow("empty") << QByteArray() << 1024;
    QTest::newRow("one line without newline") << QByteArray("vertex 1 2 3") << 1024;
    QTest::newRow("empty lines") << QByteArray("\n\n\na\n") << 1024;
    QTest::newRow("crlf") << QByteArray("solid\r\nvertex 0 0 0\r\n") << 1024;
    QTest::newRow("line of the limit less one") << QByteArray(9, 'x').append("\nend\n") << 10;
    QTest::newRow("line of the limit") << QByteArray(10, 'x').append("\nend\n") << 10;
    // Ten pieces of 9 bytes take 90 of the 95, and the eleventh holds the last five with the
    // newline.
    QTest::newRow("line many times the limit") << QByteArray(95, 'x').append("\n") << 10;
    // Both collecting functions build a QByteArray from a char pointer, which stops at the first
    // NUL. This row therefore compares "ab" and "ef\n", and shows that the bytes after the NUL do
    // not turn up as a line of their own.
    QTest::newRow("NUL inside a line") << QByteArray("ab\0cd\nef\n", 9) << 1024;
    QTest::newRow("lines across blocks") << linesOfManyLengths(2000) << 1024;
}

void tst_TextLineReader::sameLinesAsReadLine()
{
    QFETCH(QByteArray, data);
    QFETCH(int, maxSize);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(linesOf(buffer, maxSize), linesOfReadLine(data, maxSize));
}

void tst_TextLineReader::deviceGivingFewBytesAtATime()
{
    const QByteArray data = linesOfManyLengths(300);
    TrickleDevice device(data);
    QCOMPARE(linesOf(device, 1024), linesOfReadLine(data, 1024));
}

void tst_TextLineReader::cutLinesAreTold_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<bool>>("cut");
    QTest::newRow("short lines") << QByteArray("ab\ncd") << QList<bool>{false, false};
    // The text fills the limit exactly, yet nothing follows it, so it counts as whole.
    QTest::newRow("last line as long as the limit allows") << QByteArray(9, 'x') << QList<bool>{false};
    // The newline comes as a line of its own.
    QTest::newRow("newline beyond the limit") << QByteArray(9, 'x').append("\nend") << QList<bool>{false, false, false};
    QTest::newRow("CRLF beyond the limit") << QByteArray(9, 'x').append("\r\nend") << QList<bool>{false, false, false};
    QTest::newRow("line one longer") << QByteArray(10, 'x').append("\nend\n") << QList<bool>{true, false, false};
    // 22 bytes split into 9, 9 and 4 with the newline. The first two pieces go on in the next one,
    // so they are told as cut.
    QTest::newRow("line of two and a half limits")
        << QByteArray(22, 'x').append("\nend") << QList<bool>{true, true, false, false};
}

// Whether each line came whole or was cut at the limit (10 bytes: 9 and a
// NUL), from a buffer and from a device giving a few bytes at a time.
void tst_TextLineReader::cutLinesAreTold()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<bool>, cut);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    TrickleDevice trickle(data);
    // The casts give both pointers one type, without which the braced list could not be deduced. A
    // trickle read of 7 bytes ends inside a 9-byte piece, so the flag must not depend on how the
    // bytes arrive.
    for (QIODevice* device : {static_cast<QIODevice*>(&buffer), static_cast<QIODevice*>(&trickle)}) {
        TextLineReader reader(*device, 10);
        QList<bool> told;
        while (reader.nextLine())
            told.append(reader.lineCut());
        QCOMPARE(told, cut);
    }
}

void tst_TextLineReader::readsFromThePositionOn()
{
    QBuffer buffer;
    buffer.setData("solid x\nvertex 1 2 3\n");
    buffer.open(QIODevice::ReadOnly);
    buffer.seek(3);
    // The parentheses round the list keep the QCOMPARE macro from splitting it at its comma.
    QCOMPARE(linesOf(buffer, 1024), (QList<QByteArray>{"id x\n", "vertex 1 2 3\n"}));
}

void tst_TextLineReader::fractionReadReachesOne()
{
    QBuffer buffer;
    buffer.setData(linesOfManyLengths(1000));
    buffer.open(QIODevice::ReadOnly);
    TextLineReader reader(buffer, 1024);
    QCOMPARE(reader.fractionRead(), 0.0f);
    float last = 0.0f;
    bool rising = true;
    while (reader.nextLine()) {
        // Two lines in a row may report the same fraction; it just must not fall. If no line came
        // at all, last would stay 0 and the final comparison would fail.
        rising = rising && reader.fractionRead() >= last;
        last = reader.fractionRead();
    }
    QVERIFY(rising);
    QCOMPARE(last, 1.0f);
}

QTEST_APPLESS_MAIN(tst_TextLineReader)
#include "tst_TextLineReader.moc"

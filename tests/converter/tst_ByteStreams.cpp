#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sstream>

#include "formats/file_istream.h"
#include "formats/file_ostream.h"
#include "formats/mem_ostream.h"
#include "formats/ptr_istream.h"

namespace {

std::string bytesOf(const std::stringstream& stream)
{
    return stream.str();
}

template <bool LittleEndian, typename T>
std::string written(T value)
{
    auto memory = std::make_shared<std::stringstream>();
    simple::file_ostream<LittleEndian> out;
    if (!out.attach(memory))
        return std::string(); // matches no value's bytes
    out.write(value);
    return bytesOf(*memory);
}

}  // namespace

class TestByteStreams : public QObject
{
    Q_OBJECT
private slots:
    void byteOrder();
    void readBackThroughSameFlag();
    void positionCountsRequestedBytes();
    void missingFileAttachesNothing();
    void seekBehindEndFillsZeros();
    void ptrStreamRefusesToPassEnd();
    void memStreamAppendsAndOverwrites();
};

void TestByteStreams::byteOrder()
{
    QCOMPARE(written<true>(uint32_t(1)), std::string("\x01\x00\x00\x00", 4));
    QCOMPARE(written<false>(uint32_t(1)), std::string("\x00\x00\x00\x01", 4));
    QCOMPARE(written<true>(1.0f), std::string("\x00\x00\x80\x3F", 4));
    QCOMPARE(written<false>(1.0f), std::string("\x3F\x80\x00\x00", 4));
    QCOMPARE(written<false>(int16_t(0x1122)), std::string("\x11\x22", 2));
    QCOMPARE(written<true>(int16_t(0x1122)), std::string("\x22\x11", 2));
}

void TestByteStreams::readBackThroughSameFlag()
{
    for (bool little : {true, false}) {
        auto memory = std::make_shared<std::stringstream>(little ? written<true>(uint32_t(0x11223344))
                                                                 : written<false>(uint32_t(0x11223344)));
        uint32_t value = 0;
        if (little) {
            simple::file_istream<true> in;
            QVERIFY(in.attach(memory));
            in.read(value);
        } else {
            simple::file_istream<false> in;
            QVERIFY(in.attach(memory));
            in.read(value);
        }
        QCOMPARE(value, uint32_t(0x11223344));
    }
}

void TestByteStreams::positionCountsRequestedBytes()
{
    auto memory = std::make_shared<std::stringstream>(std::string(10, '\x07'));
    simple::file_istream<true> in;
    QVERIFY(in.attach(memory));
    QCOMPARE(in.size(), int64_t(10));
    QCOMPARE(in.position(), uint64_t(0));
    uint32_t value = 0;
    in.read(value);
    QVERIFY(!in.hit_end());
    char block[12];
    std::memset(block, 0, sizeof block);
    in.read(block, sizeof block);
    QCOMPARE(in.position(), uint64_t(16));
    QVERIFY(in.hit_end());
    QCOMPARE(block[5], '\x07');  // the six bytes that existed were read
    QCOMPARE(block[6], '\0');

    // A value that finds too few bytes keeps what it held.
    in.seek(8);
    uint32_t kept = 42;
    in.read(kept);
    QCOMPARE(kept, uint32_t(42));
    QCOMPARE(in.position(), uint64_t(12));
}

void TestByteStreams::missingFileAttachesNothing()
{
    QTemporaryDir dir;
    simple::file_istream<true> in;
    QVERIFY(!in.open(dir.filePath("absent.bin").toStdString()));
    QVERIFY(!in.is_open());
    QCOMPARE(in.size(), int64_t(0));
    QCOMPARE(in.position(), uint64_t(0));
}

void TestByteStreams::seekBehindEndFillsZeros()
{
    auto memory = std::make_shared<std::stringstream>();
    simple::file_ostream<true> out;
    QVERIFY(out.attach(memory));
    out.write(uint8_t(1));
    out.seek(4);
    out.write(uint8_t(2));
    out.seek(0);
    out.write(uint8_t(3));
    QVERIFY(out.good());
    QCOMPARE(memory->str(), std::string("\x03\x00\x00\x00\x02", 5));

    QTemporaryDir dir;
    const std::string path = dir.filePath("out.bin").toStdString();
    simple::file_ostream<true> file;
    QVERIFY(file.open(path));
    file.seek(3);
    file.write(uint8_t(9));
    QVERIFY(file.flush());
    std::ifstream back(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(back)), std::istreambuf_iterator<char>());
    QCOMPARE(content, std::string("\x00\x00\x00\x09", 4));
}

void TestByteStreams::ptrStreamRefusesToPassEnd()
{
    const unsigned char bytes[8] = {1, 0, 0, 0, 2, 0, 0, 0};
    simple::ptr_istream<true> in(bytes, 8);
    uint32_t a = 0, b = 0;
    QVERIFY(in.read(a));
    QVERIFY(in.read(b));
    QCOMPARE(a, uint32_t(1));
    QCOMPARE(b, uint32_t(2));
    QCOMPARE(in.position(), uint64_t(8));
    char none;
    QVERIFY(!in.read(&none, 0));

    simple::ptr_istream<true> shortStream(bytes, 6);
    shortStream.seek(4);
    uint32_t kept = 7;
    QVERIFY(!shortStream.read(kept));
    QCOMPARE(kept, uint32_t(7));
    QCOMPARE(shortStream.position(), uint64_t(4));
}

void TestByteStreams::memStreamAppendsAndOverwrites()
{
    simple::mem_ostream<true> out;
    out.write("abc", 3);
    out.write(uint32_t(0x04030201));
    QCOMPARE(out.buffer().size(), size_t(7));
    out.seek(1);
    out.write(uint8_t('X'));
    const std::vector<unsigned char> expected = {'a', 'X', 'c', 1, 2, 3, 4};
    QCOMPARE(out.buffer(), expected);
    out.seek(9);
    out.write(uint8_t(5));
    QCOMPARE(out.buffer().size(), size_t(10));
    QCOMPARE(int(out.buffer()[7]), 0);
}

QTEST_APPLESS_MAIN(TestByteStreams)
#include "tst_ByteStreams.moc"

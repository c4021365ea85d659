/*
 * Checks code tables in two ways: codes built from given lengths are compared with a known table,
 * while codes built from symbol counts are judged by their lengths alone, so different valid
 * length choices pass.
 */
#include "formats/DeflateHuffmanCode.h"

#include <QtTest>

#include <cstdint>
#include <vector>

// Deflate decoders accept only complete codes within the length limit, and
// the codes must follow from the lengths the block header lists.
class TestDeflateHuffmanCode : public QObject
{
    Q_OBJECT
private slots:
    void canonicalCodesFollowTheLengths();
    void codesAreCompleteAndLimited_data();
    void codesAreCompleteAndLimited();
};

using Frequencies = std::vector<uint32_t>;
Q_DECLARE_METATYPE(Frequencies)

void TestDeflateHuffmanCode::canonicalCodesFollowTheLengths()
{
    // Lengths (3, 3, 3, 3, 3, 2, 4, 4) give 010, 011, 100, 101, 110, 00, 1110, 1111.
    const DeflateHuffmanCode code = DeflateHuffmanCode::fromLengths({3, 3, 3, 3, 3, 2, 4, 4});
    const uint32_t expected[8] = {0b010, 0b011, 0b100, 0b101, 0b110, 0b00, 0b1110, 0b1111};
    for (int s = 0; s < 8; ++s) {
        // Deflate packs Huffman codes starting from their first bit, into bytes filled from the
        // lowest bit, so each code is kept mirrored within its length: symbol 1 has 011 and must
        // come back as 110.
        uint32_t reversed = 0;
        for (int i = 0; i < code.length(s); ++i)
            reversed |= ((expected[s] >> i) & 1u) << (code.length(s) - 1 - i);
        QCOMPARE(code.reversedCode(s), reversed);
    }
}

void TestDeflateHuffmanCode::codesAreCompleteAndLimited_data()
{
    QTest::addColumn<Frequencies>("frequencies");
    QTest::addColumn<int>("maxLength");
    // Fibonacci counts give the deepest Huffman trees: 40 symbols can need 39 bits and the first
    // 19 can need 18, so both rows force the limit to act.
    Frequencies fibonacci{1, 1};
    while (fibonacci.size() < 40)
        fibonacci.push_back(fibonacci[fibonacci.size() - 1] + fibonacci[fibonacci.size() - 2]);
    QTest::newRow("deep tree cut to 15") << fibonacci << 15;
    QTest::newRow("deep tree cut to 7") << Frequencies(fibonacci.begin(), fibonacci.begin() + 19) << 7;
    QTest::newRow("two symbols") << Frequencies{0, 5, 0, 9} << 15;
    // One 1-bit code adds 64 of the 128 units a limit of 7 asks for, so an unused symbol must get
    // a code too; the row with nothing used needs such fillers as well.
    QTest::newRow("one symbol") << Frequencies{0, 0, 4, 0} << 7;
    QTest::newRow("nothing used") << Frequencies{0, 0, 0} << 7;
    QTest::newRow("even") << Frequencies(286, 3) << 15;
}

void TestDeflateHuffmanCode::codesAreCompleteAndLimited()
{
    QFETCH(Frequencies, frequencies);
    QFETCH(int, maxLength);
    const DeflateHuffmanCode code = DeflateHuffmanCode::fromFrequencies(frequencies, maxLength);
    QCOMPARE(code.size(), int(frequencies.size()));
    // Kraft sum in units of 2^-maxLength: exactly 1 for a complete code.
    uint64_t kraft = 0;
    for (int s = 0; s < code.size(); ++s) {
        QVERIFY(code.length(s) <= maxLength);
        if (frequencies[size_t(s)] > 0)
            QVERIFY2(code.length(s) > 0, qPrintable(QString::number(s)));
        if (code.length(s) > 0)
            kraft += uint64_t(1) << (maxLength - code.length(s));
    }
    QCOMPARE(kraft, uint64_t(1) << maxLength);
}

QTEST_MAIN(TestDeflateHuffmanCode)
#include "tst_DeflateHuffmanCode.moc"

#include "slicer/CoverageRow.h"

#include <QtTest>

#include <map>
#include <vector>

// A row's band is summed by column without being sorted: every column must
// come out once, from left to right, with its shares added in the order the
// band holds them (float sums depend on the order), and the row must be
// left clean for the next one.
class tst_CoverageRow : public QObject
{
    Q_OBJECT
private slots:
    void sumsEachColumnInBandOrder_data();
    void sumsEachColumnInBandOrder();
    void sweepStopsAtTheLastColumnAndLeavesTheRowClean();
};

namespace {

// One piece as a record: shares (here, after) for columns first .. first + n - 1.
struct Piece
{
    int first;
    std::vector<std::pair<float, float>> steps; // empty: a lone share `lone`
    float lone = 0.0f;
};

void appendPiece(CoverageRow::Band& band, const Piece& piece)
{
    if (piece.steps.empty()) {
        CoverageRow::appendShare(band, piece.first, piece.lone);
        return;
    }
    CoverageRow::Cell* out
        = CoverageRow::appendPiece(band, piece.first, piece.first + int(piece.steps.size()));
    for (const auto& step : piece.steps)
        *out++ = {step.first, step.second};
}

// The sums made one share at a time, in band order, as a sorted band gave them.
std::map<int, float> sumsOneByOne(const std::vector<Piece>& pieces)
{
    std::map<int, float> sums;
    for (const Piece& piece : pieces) {
        if (piece.steps.empty()) {
            sums[piece.first] += piece.lone;
            continue;
        }
        for (size_t k = 0; k < piece.steps.size(); ++k) {
            sums[piece.first + int(k)] += piece.steps[k].first;
            sums[piece.first + int(k) + 1] += piece.steps[k].second;
        }
    }
    return sums;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Piece>)

void tst_CoverageRow::sumsEachColumnInBandOrder_data()
{
    QTest::addColumn<std::vector<Piece>>("pieces");
    // Shares whose float sum depends on the order they are added in.
    const float big = 1.0f, tiny = 3e-8f;
    QTest::newRow("one step") << std::vector<Piece>{{5, {{0.25f, 0.75f}}}};
    QTest::newRow("steps over a word's border") << std::vector<Piece>{{61, {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}}}};
    QTest::newRow("a piece over many words") << std::vector<Piece>{{3, std::vector<std::pair<float, float>>(300, {0.01f, 0.02f})}};
    QTest::newRow("order within a column")
        << std::vector<Piece>{{10, {{big, tiny}}}, {11, {{tiny, -big}}}, {11, {{-big, tiny}}}, {10, {{tiny, big}}}};
    QTest::newRow("lone shares among pieces")
        << std::vector<Piece>{{20, {{tiny, big}}}, {21, {}, -big}, {0, {}, tiny}, {21, {{tiny, tiny}}}, {4097, {}, big}};
    QTest::newRow("column zero and the last ones") << std::vector<Piece>{{0, {{0.5f, 0.5f}}}, {4098, {}, 1.0f}, {4097, {{0.25f, -0.25f}}}};
}

void tst_CoverageRow::sumsEachColumnInBandOrder()
{
    QFETCH(std::vector<Piece>, pieces);
    CoverageRow row;
    row.reset(4097);
    CoverageRow::Band band;
    for (const Piece& piece : pieces)
        appendPiece(band, piece);
    const std::map<int, float> expected = sumsOneByOne(pieces);
    // Gathered in two halves of the band, as two groups of records would be.
    CoverageRow::Band firstHalf, secondHalf;
    for (size_t i = 0; i < pieces.size(); ++i)
        appendPiece(i < pieces.size() / 2 ? firstHalf : secondHalf, pieces[i]);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) {
            row.gather(band);
        } else {
            row.gather(firstHalf);
            row.gather(secondHalf);
        }
        QCOMPARE(row.firstColumn(), expected.begin()->first);
        std::vector<std::pair<int, float>> got;
        row.drain([&](int32_t column, float share) { got.emplace_back(column, share); });
        QCOMPARE(got.size(), expected.size());
        auto it = expected.begin();
        for (const auto& column : got) {
            QCOMPARE(column.first, it->first);
            // Bit for bit, not within a tolerance.
            QVERIFY2(column.second == it->second || (column.second == 0 && it->second == 0),
                     qPrintable(QStringLiteral("column %1: %2 != %3").arg(column.first).arg(column.second).arg(it->second)));
            ++it;
        }
        QCOMPARE(row.firstColumn(), INT_MAX);
    }
}

void tst_CoverageRow::sweepStopsAtTheLastColumnAndLeavesTheRowClean()
{
    CoverageRow row;
    row.reset(200);
    CoverageRow::Band band;
    appendPiece(band, {60, {{0.5f, 0.25f}, {0.125f, 0.0625f}}});
    appendPiece(band, {150, {}, 2.0f});
    appendPiece(band, {200, {{1.0f, 1.0f}}});
    row.gather(band);
    const size_t count = row.sweep(150);
    QCOMPARE(count, size_t(4));
    const std::vector<int32_t> columns(row.columns(), row.columns() + count);
    const std::vector<double> coverage(row.coverage(), row.coverage() + count);
    QCOMPARE(columns, (std::vector<int32_t>{60, 61, 62, 150}));
    // Running sums from the row's start, in double.
    QCOMPARE(coverage, (std::vector<double>{0.5, 0.875, 0.9375, 2.9375}));
    // Nothing is left over for the next row, past the last column either.
    CoverageRow::Band next;
    appendPiece(next, {100, {}, 0.5f});
    row.gather(next);
    QCOMPARE(row.sweep(201), size_t(1));
    QCOMPARE(row.columns()[0], 100);
    QCOMPARE(row.coverage()[0], 0.5);
}

QTEST_MAIN(tst_CoverageRow)
#include "tst_CoverageRow.moc"

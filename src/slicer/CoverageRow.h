#pragma once

#include "slicer/AppendBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

// The coverage one raster group leaves in one image row, summed by column.
// Edges leave their pieces in a row's band in the order they are drawn. A
// column's shares must be summed in that order (float sums depend on it)
// and the columns then visited from left to right. Adding each share to a
// per-column sum as the band is read does both without sorting the band: a
// bit per column says which columns were touched, a bit per word of those
// which words to look at, so a row costs its touched columns, not its width.
class CoverageRow
{
public:
    // A band is a list of records, each a head cell and its share cells.
    // The head names the columns first .. last the record touches. A record
    // over several columns holds one cell for each column first .. last - 1:
    // that column's share (here) and the next column's (after). A record of
    // one column (first == last) holds that column's share alone.
    struct Cell
    {
        float here;
        float after;
    };
    using Band = AppendBuffer<Cell>;

    // Room for the share cells of a record over columns first .. last
    // (last > first): the caller writes all last - first of them.
    static Cell* appendPiece(Band& band, int32_t first, int32_t last)
    {
        Cell* cells = band.extend(size_t(int64_t(last) - first) + 1);
        cells[0] = head_(first, last);
        return cells + 1;
    }
    static void appendShare(Band& band, int32_t column, float share)
    {
        Cell* cells = band.extend(2);
        cells[0] = head_(column, column);
        cells[1] = {share, 0.0f};
    }

    // Columns 0 .. width + 1, none touched. A band's pieces reach one past
    // the last pixel, and a piece clamped to the right edge one further.
    void reset(int width)
    {
        const size_t columns = size_t(std::max(width, 0)) + 2;
        sums_.assign(columns, 0.0f);
        columns_.resize(columns);
        coverage_.resize(columns);
        columnBits_.assign((columns + 63) / 64, 0);
        wordBits_.assign((columnBits_.size() + 63) / 64, 0);
        first_ = INT_MAX;
        last_ = INT_MIN;
    }
    void release()
    {
        std::vector<float>().swap(sums_);
        std::vector<int32_t>().swap(columns_);
        std::vector<double>().swap(coverage_);
        std::vector<uint64_t>().swap(columnBits_);
        std::vector<uint64_t>().swap(wordBits_);
        first_ = INT_MAX;
        last_ = INT_MIN;
    }

    // Adds the band's shares to their columns, in the band's order.
    void gather(const Band& band)
    {
        const Cell* cell = band.data();
        const Cell* const end = cell + band.size();
        float* const sums = sums_.data();
        int32_t lowest = first_, highest = last_;
        while (cell < end) {
            int32_t first, last;
            readHead_(*cell++, first, last);
            lowest = std::min(lowest, first);
            highest = std::max(highest, last);
            mark_(first, last);
            if (first == last) {
                sums[first] += cell++->here;
                continue;
            }
            // The next column's sum takes this piece's share of it and then
            // the share of the piece's next step, as it would one by one;
            // it is held here between the two, not stored and read back.
            float sum = sums[first];
            for (int32_t column = first; column < last; ++column, ++cell) {
                sum += cell->here;
                sums[column] = sum;
                sum = sums[column + 1] + cell->after;
            }
            sums[last] = sum;
        }
        first_ = lowest;
        last_ = highest;
    }

    // The lowest touched column; INT_MAX when none is.
    int32_t firstColumn() const { return first_; }

    // take(column, share) for every touched column from left to right, each
    // with the sum of its shares; the row is left with none touched.
    template <typename Take>
    void drain(Take take)
    {
        if (first_ > last_)
            return;
        float* const sums = sums_.data();
        for (int32_t group = first_ >> 12; group <= last_ >> 12; ++group) {
            uint64_t words = wordBits_[size_t(group)];
            wordBits_[size_t(group)] = 0;
            while (words) {
                const int32_t word = (group << 6) + __builtin_ctzll(words);
                words &= words - 1;
                uint64_t bits = columnBits_[size_t(word)];
                columnBits_[size_t(word)] = 0;
                do {
                    const int32_t column = (word << 6) + __builtin_ctzll(bits);
                    bits &= bits - 1;
                    const float share = sums[column];
                    sums[column] = 0.0f;
                    take(column, share);
                } while (bits);
            }
        }
        first_ = INT_MAX;
        last_ = INT_MIN;
    }

    // The touched columns up to lastColumn from left to right, each with its
    // coverage: the running sum of the row's shares up to it, each column's
    // own summed first. Returns their count; the row is left with none
    // touched. In one pass of its own, the sum is held in a register.
    size_t sweep(int32_t lastColumn)
    {
        int32_t* const columns = columns_.data();
        double* const coverage = coverage_.data();
        size_t count = 0;
        double sum = 0.0;
        drain([&](int32_t column, float share) {
            if (column > lastColumn)
                return;
            sum += share;
            columns[count] = column;
            coverage[count] = sum;
            ++count;
        });
        return count;
    }
    const int32_t* columns() const { return columns_.data(); }
    const double* coverage() const { return coverage_.data(); }

private:
    static Cell head_(int32_t first, int32_t last)
    {
        const int32_t columns[2] = {first, last};
        Cell cell;
        std::memcpy(&cell, columns, sizeof cell);
        return cell;
    }
    static void readHead_(const Cell& cell, int32_t& first, int32_t& last)
    {
        int32_t columns[2];
        std::memcpy(columns, &cell, sizeof columns);
        first = columns[0];
        last = columns[1];
    }
    void mark_(int32_t first, int32_t last)
    {
        const int32_t firstWord = first >> 6, lastWord = last >> 6;
        const uint64_t from = ~uint64_t(0) << (first & 63), to = ~uint64_t(0) >> (63 - (last & 63));
        if (firstWord == lastWord) {
            columnBits_[size_t(firstWord)] |= from & to;
            wordBits_[size_t(firstWord >> 6)] |= uint64_t(1) << (firstWord & 63);
            return;
        }
        columnBits_[size_t(firstWord)] |= from;
        for (int32_t word = firstWord + 1; word < lastWord; ++word)
            columnBits_[size_t(word)] = ~uint64_t(0);
        columnBits_[size_t(lastWord)] |= to;
        for (int32_t word = firstWord; word <= lastWord; ++word)
            wordBits_[size_t(word >> 6)] |= uint64_t(1) << (word & 63);
    }

    std::vector<float> sums_;
    std::vector<uint64_t> columnBits_;
    std::vector<uint64_t> wordBits_;
    std::vector<int32_t> columns_;
    std::vector<double> coverage_;
    int32_t first_ = INT_MAX, last_ = INT_MIN;
};

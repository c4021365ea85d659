#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// A fixed layer picture that replaces every sliced layer while it is set:
// from a ".bmp" or ".png" picture (grey of each pixel) or from a ".txt"
// file of comma-separated "grey/length" items that make up row 0, repeated
// on every row. Kept as runs per row over the printer's width x height.
class LayerPattern
{
public:
    struct Run
    {
        int first = 0;
        int last = 0;
        int grey = 0;
        bool operator==(const Run& o) const { return first == o.first && last == o.last && grey == o.grey; }
    };

    // Larger pictures or printers are refused before anything is allocated.
    static constexpr int maxResolution = 20000;
    // A pattern text is a few numbers per pixel of one row.
    static constexpr qint64 maxTextBytes = 16 * 1024 * 1024;

    // Replaces the pattern with the file's for a width x height printer;
    // false (and no pattern) for another suffix or an unreadable file.
    [[nodiscard]] bool load(const QString& path, int width, int height);
    void clear();

    bool isSet() const { return set_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::vector<Run>>& rows() const { return rows_; }
    // The pattern as width x height samples 0..255 in rows.
    void fillImage(std::vector<int16_t>& out) const;

private:
    bool loadPicture_(const QString& path);
    bool loadText_(const QString& path);

    bool set_ = false;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::vector<Run>> rows_;
};

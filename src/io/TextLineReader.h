#pragma once

#include <QtGlobal>

#include <vector>

class QIODevice;

// The lines of a text mesh file, each as QIODevice::readLine(data, maxSize)
// gives it (at most maxSize - 1 bytes, the newline kept, a NUL after it),
// read from the device a large block at a time. A read call for every line,
// and asking the file its size for every progress step, cost many times
// more than parsing the line.
class TextLineReader
{
public:
    TextLineReader(QIODevice& device, int maxSize);

    // The next line, valid until the next call; null at the end.
    const char* nextLine();
    // The text of the line handed out last was cut at maxSize - 1 bytes: the
    // rest of it comes as the next line(s). A line whose newline alone was
    // left over is whole.
    bool lineCut() const { return cut_; }
    // The share of the device handed out as lines so far, 0 to 1.
    float fractionRead() const;

private:
    // Moves the bytes not handed out yet to the front and reads more after
    // them; false when the device had nothing more.
    bool refill_();

    QIODevice& device_;
    const size_t longestLine_;
    std::vector<char> block_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool deviceDone_ = false;
    bool cut_ = false;
    std::vector<char> line_;
    qint64 deviceSize_ = 0;
    qint64 handedOut_ = 0;
};

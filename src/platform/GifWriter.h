#pragma once

#include <QHash>
#include <QImage>
#include <QSaveFile>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>

struct GifFileType;

// Writes an animated GIF with one global colour table over giflib. Frames
// are mapped onto that table (nearest colour) and written as they come, each
// with its own delay; the animation loops. The file appears under its name
// only after finish() succeeded: until then it is a temporary file, thrown
// away when the writer goes unfinished.
class GifWriter
{
public:
    explicit GifWriter(const QString& path);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Opens the file and writes the screen header with the palette (at most
    // 256 colours, padded to 256), the background colour's index and the
    // loop block (loopCount 0: forever).
    bool begin(QSize size, const QVector<QRgb>& palette, QRgb background, int loopCount = 0);
    // One frame of exactly the screen size, shown for delayMs (the file keeps
    // hundredths of a second).
    bool addFrame(const QImage& frame, int delayMs);
    // Ends the stream and commits the file.
    bool finish();

    // Why the last call failed.
    QString errorString() const { return error_; }
    // The palette index a colour is written with: the exact entry where there
    // is one, else the nearest in RGB distance.
    int paletteIndex(QRgb colour);

private:
    bool fail_(const QString& what, int gifError);
    bool putLoopBlock_(int loopCount);
    void close_();
    static int writeBytes_(GifFileType* gif, const unsigned char* bytes, int length);

    QSaveFile file_;
    GifFileType* gif_ = nullptr;
    QSize size_;
    QVector<QRgb> palette_;
    QHash<QRgb, int> indexCache_;
    QString error_;
};

#pragma once

#include <QImage>
#include <QString>
#include <QVector>

#include "jobs/Job.h"

// Builds an animated GIF from recorded frames on the job thread. The job
// owns its frames: the recorder hands them over and may record anew while
// the file is written. All frames are brought to the smallest frame size
// and share one palette: the most frequent colours plus the colours of the
// program's interface.
class SaveGifJob : public Job
{
    Q_OBJECT
public:
    SaveGifJob(QString path, QVector<QImage> frames, int delayMs);

    void exec() override;

    // The palette of these frames: up to 240 of their colours, most frequent
    // first, then the fixed interface colours.
    static QVector<QRgb> buildPalette(const QVector<QImage>& frames);
    // The smallest width and the smallest height over the frames.
    static QSize commonSize(const QVector<QImage>& frames);

    QString gifPath;

private:
    QVector<QImage> frames_;
    int delayMs_;
};

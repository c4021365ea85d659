#include "formats/SlicerScreenshots.h"

#include "jobs/GuiThreadCall.h"
#include "settings/ConfigSet.h"
#include "slicer/SlicerJob.h"
#include "core/ViewStatePort.h"

#include <QElapsedTimer>
#include <QRect>
#include <QThread>

namespace {

// The content's corner and its size without the closing pixel, as the
// canvas arithmetic wants it; all zero for a picture of background only.
QRect contentBox(const QImage& image)
{
    int minX = image.width(), maxX = -1, minY = image.height(), maxY = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == SlicerScreenshots::kSceneBackground)
                continue;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    if (maxX < 0)
        return QRect(0, 0, 0, 0);
    return QRect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace

QImage SlicerScreenshots::fitImage(const QImage& picture, int width, int height, bool blackBackground)
{
    const QRgb background = blackBackground ? 0xFF000000u : kSceneBackground;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    const QRect box = contentBox(source);
    const int w = box.width(), h = box.height();
    const float q = float(height > 0 ? width / height : 0);
    int canvasWidth = 0, canvasHeight = 0;
    if (h < w) {
        canvasWidth = int(w * 1.2);
        canvasHeight = q > 0 ? int(w * 1.2 / q) : 0;
    } else {
        canvasHeight = int(h * 1.2);
        canvasWidth = int(h * q * 1.2);
    }
    if (canvasWidth <= 0 || canvasHeight <= 0 || width <= 0 || height <= 0) {
        // Nothing of the scene to show: the files still want a full picture.
        QImage empty(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
        empty.fill(background);
        return empty;
    }
    QImage canvas(canvasWidth, canvasHeight, QImage::Format_ARGB32);
    canvas.fill(background);
    const int left = (canvasWidth - w) / 2, top = (canvasHeight - h) / 2;
    for (int j = 0; j < h; ++j) {
        const int y = j + top;
        if (y < 0 || y >= canvasHeight)
            continue;
        const QRgb* from = reinterpret_cast<const QRgb*>(source.constScanLine(box.y() + j)) + box.x();
        QRgb* to = reinterpret_cast<QRgb*>(canvas.scanLine(y));
        for (int i = 0; i < w; ++i) {
            const int x = i + left;
            if (x < 0 || x >= canvasWidth)
                continue;
            to[x] = blackBackground && from[i] == kSceneBackground ? background : from[i];
        }
    }
    return canvas.scaled(4 * width, 4 * height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

namespace {

const char kViewSetting[] = "slicerScreenshotView";

// Raises the request and waits until the render pass has answered it, the
// view has never painted, or the wait has run out.
void requestOneCapture(SlicerJob& job, ViewStatePort& view)
{
    job.screenshotRequested = true;
    emit view.updateRequestSig();
    QElapsedTimer waited;
    waited.start();
    while (job.screenshotRequested && view.firstFramePainted
           && waited.elapsed() < SlicerScreenshots::kRequestTimeoutMs)
        QThread::msleep(SlicerScreenshots::kRequestPollMs);
    // An unanswered request must not make the next paint capture on its own.
    job.screenshotRequested = false;
}

// The settings store belongs to the GUI thread: its change announcements
// reach the interface's listeners directly and the command recorder notes
// them there.
float viewSetting()
{
    float code = 0.0f;
    callOnGuiThread([&code] { code = ConfigSet::getInstance()->getGlobalConfParaF(kViewSetting, 0); });
    return code;
}

void setViewSetting(float code)
{
    callOnGuiThread([code] { ConfigSet::getInstance()->setGlobalConfParaF(kViewSetting, code); });
}

} // namespace

void SlicerScreenshots::capture(const QString& viewsText)
{
    pictures.clear();
    views = viewsText.split(QLatin1Char(','));
    viewCount = views.size();
    savedView = int(viewSetting());
    grabViews();
}

void SlicerScreenshots::grabViews()
{
    SlicerJob& slicing = job ? *job : *SlicerJob::getInstance();
    ViewStatePort& view = *ViewStatePort::instance();
    for (const QString& code : views) {
        setViewSetting(float(code.toInt()));
        requestOneCapture(slicing, view);
        pictures.append(slicing.result()->scenePicture);
    }
    setViewSetting(float(savedView));
}

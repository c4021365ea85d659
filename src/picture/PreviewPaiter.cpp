#include "picture/PreviewPaiter.h"

#include "core/SaturatingCast.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/IslandListPort.h"

#include <QFileInfo>
#include <QPainter>

#include <atomic>
#include <cmath>

namespace {
// Preview colours until the theme hands its own: dark background, white resin.
const QRgb rampBackground = qRgb(0, 0, 0);
const QRgb rampForeground = qRgb(255, 255, 255);
} // namespace

PreviewPaiter::PreviewPaiter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    updateColorRamp();
    motionFactorTable.clear();
    motionFactorTable.insert(QStringLiteral("Kestrano Lumora Mono X"), {0.25f, 0.5f, 1.0f});
    motionFactorTable.insert(QStringLiteral("Kestrano Lumora X"), {0.25f, 0.5f, 1.0f});
    motionFactorTable.insert(QStringLiteral("Kestrano Lumora Mono"), {0.2f, 0.2f, 1.0f});
    motionFactorTable.insert(QStringLiteral("Kestrano Lumora Mono SE"), {0.2f, 0.2f, 1.0f});
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::AllButtons);
}

PreviewPaiter::~PreviewPaiter() = default;

PreviewPaiter* PreviewPaiter::getInstance()
{
    return dynamic_cast<PreviewPaiter*>(LayerPreviewPort::current());
}

void PreviewPaiter::editPrintSummary(const std::function<void(PrintSummary&)>& edit)
{
    {
        QMutexLocker lock(&summaryMutex);
        edit(summary);
    }
    updatePrintTime(0);
    announceSummary_();
}

void PreviewPaiter::announceSummary_()
{
    emit printSummary_Notify();
    for (void (PreviewPaiter::*notify)() :
         {&PreviewPaiter::volume_Notify, &PreviewPaiter::price_Notify, &PreviewPaiter::time_Notify,
          &PreviewPaiter::machineType_Notify, &PreviewPaiter::machineName_Notify, &PreviewPaiter::currFileName_Notify,
          &PreviewPaiter::weight_Notify, &PreviewPaiter::layerHeight_Notify, &PreviewPaiter::normalExposureTime_Notify,
          &PreviewPaiter::bottomLayerExposureTime_Notify, &PreviewPaiter::volumeInfo_Notify,
          &PreviewPaiter::bVolumeValid_Notify, &PreviewPaiter::bottomLayerCount_Notify,
          &PreviewPaiter::totalLayer_Notify})
        emit(this->*notify)();
}

PreviewPaiter::PrintSummary PreviewPaiter::printSummary() const
{
    QMutexLocker lock(&summaryMutex);
    return summary;
}

void PreviewPaiter::resetPrintInfo()
{
    editPrintSummary([](PrintSummary& s) {
        s.layerHeight = 0.05;
        for (int* v : {&s.bottomLayerCount, &s.transitionLayerCount, &s.transitionLayerType})
            *v = -1;
        for (double* v : {&s.normalExposureTime, &s.bottomLayerExposureTime, &s.normalRestTimeBeforeLift,
                          &s.normalRestTimeAfterLift, &s.normalRestTimeAfterRetract, &s.lightOffTime,
                          &s.bottomLightOffTime, &s.bottomLayerLiftHeight, &s.bottomLayerLiftHeight2,
                          &s.normalLayerLiftHeight, &s.normalLayerLiftHeight2, &s.normalLayerDropHeight2,
                          &s.bottomLayerLiftSpeed, &s.bottomLayerLiftSpeed2, &s.normalLayerLiftSpeed,
                          &s.normalLayerLiftSpeed2, &s.normalLayerDropSpeed, &s.normalLayerDropSpeed2,
                          &s.bottomLayerDropSpeed, &s.bottomLayerDropSpeed2, &s.edgeExposureMM,
                          &s.bottomEdgeExposureMM, &s.bottomRestTimeAfterRetract, &s.bottomRestTimeAfterLift,
                          &s.bottomRestTimeBeforeLift})
            *v = -1.0;
        s.machineType.clear();
        s.machineName.clear();
    });
}

double PreviewPaiter::compensationSeconds_() const
{
    // The printer's measured per-layer correction, when the user enabled it.
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    return machine->bPrintTimeCompensationEnable ? double(float(machine->layerPrintTime)) : 0.0;
}

double PreviewPaiter::motionTimeOf_(const PrintSummary& s, bool bottom, const QHash<QString, MotionFactors>& table)
{
    const auto factors = table.constFind(s.machineType);
    if (factors != table.constEnd()) {
        const double liftHeight = bottom ? s.bottomLayerLiftHeight : s.normalLayerLiftHeight;
        const double slow = s.zSlowUpDistance != 0.0 ? s.zSlowUpDistance : liftHeight;
        double t = 0.4;
        if (!bottom)
            t = slow * 60 / s.normalLayerLiftSpeed + (s.normalLayerLiftHeight - slow) * 60 / s.normalLayerDropSpeed
                + s.normalLayerLiftHeight * 60 / s.normalLayerDropSpeed + 0.4;
        else if (s.normalLayerDropSpeed > 0)
            t = slow * 60 / s.bottomLayerLiftSpeed + (s.bottomLayerLiftHeight - slow) * 60 / s.normalLayerDropSpeed
                + s.bottomLayerLiftHeight * 60 / s.normalLayerDropSpeed + 0.4;
        const float a = factors->motionShare, b = factors->motionRatio, c = factors->motionScale;
        const float factor = ((1.0f - a) * b + c * a) / b * c;
        return double(factor) * t;
    }
    const float liftHeight = float(bottom ? s.bottomLayerLiftHeight : s.normalLayerLiftHeight);
    const float liftSpeed = float(bottom ? s.bottomLayerLiftSpeed : s.normalLayerLiftSpeed);
    const float liftHeight2 = float(bottom ? s.bottomLayerLiftHeight2 : s.normalLayerLiftHeight2);
    const float liftSpeed2 = float(bottom ? s.bottomLayerLiftSpeed2 : s.normalLayerLiftSpeed2);
    const float dropSpeed = float(bottom ? s.bottomLayerDropSpeed : s.normalLayerDropSpeed);
    const float dropHeight2 = float(bottom ? s.bottomLayerDropHeight2 : s.normalLayerDropHeight2);
    const float dropSpeed2 = float(bottom ? s.bottomLayerDropSpeed2 : s.normalLayerDropSpeed2);
    float t = 0.0f;
    if (liftHeight > 0.001f && liftSpeed > 0.001f)
        t += liftHeight * 60.0f / liftSpeed;
    if (liftHeight2 > 0.0f && liftSpeed2 > 0.0f)
        t += liftHeight2 * 60.0f / liftSpeed2;
    const float d = liftHeight + liftHeight2 - dropHeight2;
    if (d > 0.001f && dropSpeed > 0.001f)
        t += d * 60.0f / dropSpeed;
    if (dropHeight2 > 0.0f && dropSpeed2 > 0.0f)
        t += dropHeight2 * 60.0f / dropSpeed2;
    return double(t);
}

double PreviewPaiter::layerMotionTime(bool bottom) const
{
    return motionTimeOf_(printSummary(), bottom, motionFactorTable);
}

double PreviewPaiter::updatePrintTime(int /*mode*/)
{
    const double c = compensationSeconds_();
    double result = 0.0;
    {
        QMutexLocker lock(&summaryMutex);
        PrintSummary& s = summary;
        if (s.zSlowUpDistance < 0
            || (s.zSlowUpDistance > s.normalLayerLiftHeight && s.zSlowUpDistance > s.bottomLayerLiftHeight))
            s.zSlowUpDistance = 0;
        if (s.normalLayerDropSpeed == 0 || s.normalLayerLiftSpeed == 0 || s.bottomLayerLiftSpeed == 0)
            return 0.0;
        const double mn = motionTimeOf_(s, false, motionFactorTable);
        const double mb = motionTimeOf_(s, true, motionFactorTable);
        double gn, gb;
        if (s.printWaitMode == 0) {
            const double rests = s.normalRestTimeBeforeLift + s.normalRestTimeAfterLift + s.normalRestTimeAfterRetract;
            gn = mn + rests;
            gb = mb + rests;
        } else {
            gn = std::max(s.lightOffTime, mn);
            gb = std::max(s.bottomLightOffTime, mb);
        }
        // Counts from an opened file can be anything: their difference is
        // taken in double, where it cannot overflow.
        const double normalLayers = double(s.totalLayer) - double(s.bottomLayerCount);
        s.printTimeSeconds = (c + s.normalExposureTime + gn) * normalLayers
                             + (c + s.bottomLayerExposureTime + gb) * s.bottomLayerCount;
        result = s.printTimeSeconds;
    }
    emit time_Notify();
    return result;
}

QString PreviewPaiter::timeText() const
{
    // An estimate made from an opened file's values may be out of any range:
    // the text stops at the most whole seconds an int holds.
    const int s = saturatingCast<int>(printSummary().printTimeSeconds);
    const int h = s / 3600;
    const int m = (s % 3600) / 60;
    const int r = (s % 3600) % 60;
    return QStringLiteral("%1h%2m%3s").arg(h).arg(m).arg(r);
}

QString PreviewPaiter::priceText() const
{
    const PrintSummary s = printSummary();
    return QStringLiteral("%1").arg(s.priceValue) + s.priceUnit;
}

void PreviewPaiter::setLayerImageSize(int width, int height, float aspect)
{
    const double ratio = devicePixelRatio;
    viewPixelWidth = std::max(1, int(this->width() * ratio));
    viewPixelHeight = std::max(1, int(this->height() * ratio));
    pixelAspect = aspect;
    viewCenterX = float(width * ratio) / (2 * ratio);
    viewCenterY = float(height * ratio) / (2 * ratio);
    viewScale = std::max(float(height * ratio) / viewPixelHeight, float(width * ratio) / viewPixelWidth) * 1.2 / ratio;
    if (width != layerImageWidth || height != layerImageHeight || layerImage.isNull()) {
        layerImageWidth = width;
        layerImageHeight = height;
        layerImage = QImage(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    }
    updateViewRect();
    IslandListPort::instance()->setInitialView(QPointF(viewCenterX, viewCenterY), viewScale);
}

void PreviewPaiter::setViewCentre(double x, double y)
{
    viewCenterX = x;
    viewCenterY = y;
}

void PreviewPaiter::setViewScale(double scale)
{
    viewScale = scale;
}

void PreviewPaiter::updateViewRect()
{
    const double halfWidth = viewPixelWidth * pixelAspect * viewScale * 0.5;
    viewLeft = viewCenterX - halfWidth;
    viewRight = viewCenterX + halfWidth;
    const double halfHeight = viewPixelHeight * viewScale * 0.5;
    viewTop = viewCenterY - halfHeight;
    viewBottom = viewCenterY + halfHeight;
}

void PreviewPaiter::updateColorRamp()
{
    for (int i = 0; i < 256; ++i) {
        const int r = qRed(rampBackground) + (i * (qRed(rampForeground) - qRed(rampBackground))) / 255;
        const int g = qGreen(rampBackground) + (i * (qGreen(rampForeground) - qGreen(rampBackground))) / 255;
        const int b = qBlue(rampBackground) + (i * (qBlue(rampForeground) - qBlue(rampBackground))) / 255;
        greyColorRamp[size_t(i)] = qRgba(r, g, b, 255);
    }
}

void PreviewPaiter::paint(QPainter* painter)
{
    if (layerImage.isNull())
        return;
    QImage shown = layerImage;
    if (greyMappingEnabled) {
        shown = layerImage.copy();
        for (int y = 0; y < shown.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(shown.scanLine(y));
            for (int x = 0; x < shown.width(); ++x)
                if (qRed(row[x]) == qGreen(row[x]) && qGreen(row[x]) == qBlue(row[x]))
                    row[x] = greyColorRamp[size_t(qRed(row[x]))];
        }
    }
    const double ratio = devicePixelRatio;
    painter->setViewport(0, 0, viewPixelWidth, viewPixelHeight);
    const QRectF target(0, 0, viewPixelWidth / ratio, viewPixelHeight / ratio);
    const QRectF source(QPointF(viewLeft, viewTop), QPointF(viewRight, viewBottom));
    painter->drawImage(target, shown, source);
}

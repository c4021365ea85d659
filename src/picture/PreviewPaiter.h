#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>

#include <array>

#include "slicer/LayerPreviewPort.h"

// The 2D layer view of the slice preview and the print summary of the
// previewed print (its printer values and the estimated print time). The
// summary is written by whoever produced the preview: the slicer after a
// run, or the reader of an opened slice file on the job thread; the writers
// read it back. Exactly one item exists while the preview area is loaded;
// the lower layers reach it as the current LayerPreviewPort.
class PreviewPaiter : public QQuickPaintedItem, public LayerPreviewPort
{
    Q_OBJECT
public:
    using PrintSummary = ::PrintSummary;

    struct MotionFactors
    {
        float motionShare = 0.0f;
        float motionRatio = 1.0f;
        float motionScale = 1.0f;
    };

    explicit PreviewPaiter(QQuickItem* parent = nullptr);
    ~PreviewPaiter() override;

    // The item most recently made; null when none exists.
    static PreviewPaiter* getInstance();

    PrintSummary printSummary() const override;
    void editPrintSummary(const std::function<void(PrintSummary&)>& edit) override;
    void resetPrintInfo() override;
    double updatePrintTime(int mode = 0) override;
    // Motion seconds of one bottom or normal layer.
    double layerMotionTime(bool bottom) const;
    // "%1h%2m%3s" of the estimate.
    QString timeText() const;
    QString priceText() const;

    void setLayerImageSize(int width, int height, float aspect) override;
    void repaintLayer() override { update(); }
    void updateViewRect();
    // Centre (layer-image pixels) and scale of the view, as the island list
    // zooms onto an island; updateViewRect applies them.
    void setViewCentre(double x, double y);
    void setViewScale(double scale);
    QPointF viewCentre() const { return QPointF(viewCenterX, viewCenterY); }
    double getViewScale() const { return viewScale; }
    // Size of the item in device pixels.
    int itemPixelWidth() const { return viewPixelWidth; }
    int itemPixelHeight() const { return viewPixelHeight; }
    void updateColorRamp();
    void paint(QPainter* painter) override;

    Q_INVOKABLE void setSubPictureExportEnable(bool enable) { subPictureExportEnabled = enable; }


signals:
    void printSummary_Notify();
    void time_Notify();

private:
    static double motionTimeOf_(const PrintSummary& s, bool bottom,
                                const QHash<QString, MotionFactors>& table);
    double compensationSeconds_() const;

    mutable QMutex summaryMutex;
    PrintSummary summary;
    QHash<QString, MotionFactors> motionFactorTable;
    std::array<QRgb, 256> greyColorRamp{};

    double devicePixelRatio = 1.0;
    int viewPixelWidth = 100, viewPixelHeight = 100;
    double viewScale = 1.0;
    double viewCenterX = 50.0, viewCenterY = 50.0;
    double viewLeft = 0.0, viewTop = 0.0, viewRight = 100.0, viewBottom = 100.0;
};

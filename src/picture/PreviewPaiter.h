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
    // The print summary as the preview's summary panel reads it.
    Q_PROPERTY(double volume READ getVolume NOTIFY volume_Notify)
    Q_PROPERTY(QString price READ priceText NOTIFY price_Notify)
    Q_PROPERTY(QString time READ timeText NOTIFY time_Notify)
    Q_PROPERTY(QString machineType READ getMachineType NOTIFY machineType_Notify)
    Q_PROPERTY(QString machineName READ getMachineName NOTIFY machineName_Notify)
    Q_PROPERTY(QString currFileName READ getCurrFileName NOTIFY currFileName_Notify)
    Q_PROPERTY(double weight READ getWeight NOTIFY weight_Notify)
    Q_PROPERTY(QString layerHeight READ getLayerHeight NOTIFY layerHeight_Notify)
    Q_PROPERTY(QString normalExposureTime READ getNormalExposureTime NOTIFY normalExposureTime_Notify)
    Q_PROPERTY(QString bottomLayerExposureTime READ getBottomLayerExposureTime NOTIFY bottomLayerExposureTime_Notify)
    Q_PROPERTY(QString volumeInfo READ getVolumeInfo NOTIFY volumeInfo_Notify)
    Q_PROPERTY(bool bVolumeValid READ getBVolumeValid NOTIFY bVolumeValid_Notify)
    Q_PROPERTY(int bottomLayerCount READ getBottomLayerCount NOTIFY bottomLayerCount_Notify)
    Q_PROPERTY(int totalLayer READ getTotalLayer NOTIFY totalLayer_Notify)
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

    double getVolume() const { return printSummary().volume; }
    QString getMachineType() const { return printSummary().machineType; }
    QString getMachineName() const { return printSummary().machineName; }
    QString getCurrFileName() const { return printSummary().currFileName; }
    double getWeight() const { return printSummary().weight; }
    QString getLayerHeight() const { return summaryNumber_(printSummary().layerHeight); }
    QString getNormalExposureTime() const { return summaryNumber_(printSummary().normalExposureTime); }
    QString getBottomLayerExposureTime() const { return summaryNumber_(printSummary().bottomLayerExposureTime); }
    QString getVolumeInfo() const { return printSummary().volumeInfo; }
    bool getBVolumeValid() const { return printSummary().bVolumeValid; }
    int getBottomLayerCount() const { return printSummary().bottomLayerCount; }
    int getTotalLayer() const { return printSummary().totalLayer; }

    Q_INVOKABLE void setSubPictureExportEnable(bool enable) { subPictureExportEnabled = enable; }


signals:
    void printSummary_Notify();
    void volume_Notify();
    void price_Notify();
    void time_Notify();
    void machineType_Notify();
    void machineName_Notify();
    void currFileName_Notify();
    void weight_Notify();
    void layerHeight_Notify();
    void normalExposureTime_Notify();
    void bottomLayerExposureTime_Notify();
    void volumeInfo_Notify();
    void bVolumeValid_Notify();
    void bottomLayerCount_Notify();
    void totalLayer_Notify();

private:
    // A stored number as the summary shows it (general format, 6 digits).
    static QString summaryNumber_(double value) { return QString::number(value, 'g', 6); }
    // Tells the summary's readers that any of its values may have changed.
    void announceSummary_();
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

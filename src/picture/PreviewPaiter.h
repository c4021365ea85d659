#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QQuickPaintedItem>
#include <QString>

#include <array>

// The 2D layer view of the slice preview and the print summary of the
// previewed print (its printer values and the estimated print time). The
// summary is written by whoever produced the preview: the slicer after a
// run, or the reader of an opened slice file on the job thread; the writers
// read it back. Exactly one item exists while the preview area is loaded.
class PreviewPaiter : public QQuickPaintedItem
{
    Q_OBJECT
public:
    // The print summary as plain values. Heights in mm, speeds in mm/min,
    // times in seconds.
    struct PrintSummary
    {
        double layerHeight = 0.05;
        double normalExposureTime = 0.0;
        double bottomLayerExposureTime = 0.0;
        double lightOffTime = 0.0;
        double bottomLightOffTime = 0.0;
        int bottomLayerCount = 0;
        int totalLayer = 0;
        double normalLayerLiftHeight = 0.0;
        double normalLayerLiftHeight2 = 0.0;
        double normalLayerLiftSpeed = 300.0;
        double normalLayerLiftSpeed2 = 0.0;
        double normalLayerDropSpeed = 300.0;
        double normalLayerDropSpeed2 = 0.0;
        double normalLayerDropHeight2 = 0.0;
        double bottomLayerLiftHeight = 5.0;
        double bottomLayerLiftHeight2 = 0.0;
        double bottomLayerLiftSpeed = 300.0;
        double bottomLayerLiftSpeed2 = 0.0;
        double bottomLayerDropSpeed = 0.0;
        double bottomLayerDropSpeed2 = 0.0;
        double bottomLayerDropHeight2 = 0.0;
        double zSlowUpDistance = 0.0;
        double normalRestTimeBeforeLift = 0.0;
        double normalRestTimeAfterLift = 0.0;
        double normalRestTimeAfterRetract = 0.0;
        double bottomRestTimeBeforeLift = 0.0;
        double bottomRestTimeAfterLift = 0.0;
        double bottomRestTimeAfterRetract = 0.0;
        int printWaitMode = 0;
        int transitionLayerCount = 0;
        int transitionLayerType = 0;
        double edgeExposureMM = 0.0;
        double edgeExposureTimeS = 0.0;
        double bottomEdgeExposureMM = 0.0;
        double bottomEdgeExposureTimeS = 0.0;
        double volume = 0.0;
        double weight = 0.0;
        double priceValue = 0.0;
        QString priceUnit;
        double printTimeSeconds = 0.0;
        QString machineType;
        QString machineName;
        QString currFileName;
        bool bVolumeValid = true;
        QString volumeInfo;
        double printHeight = 0.0;
        double plateSizeX = 0.0;
        double plateSizeY = 0.0;
        std::array<double, 4> plateOffsets{{0.0, 0.0, 0.0, 0.0}};
        QString previewSaveFilter;
    };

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

    // A copy of the summary, taken under its lock (any thread).
    PrintSummary printSummary() const;
    // Applies the edit to the summary under its lock, then recomputes the
    // estimate and tells the interface (any thread).
    template <typename Edit>
    void editPrintSummary(Edit edit)
    {
        {
            QMutexLocker lock(&summaryMutex);
            edit(summary);
        }
        updatePrintTime(0);
        emit printSummary_Notify();
    }
    // Every summary value to -1 (the layer height to 0.05, the texts to
    // empty), as a producer that starts from a blank summary needs.
    void resetPrintInfo();

    // Recomputes the estimated print time from the summary; 0, leaving the
    // stored estimate, when a speed it needs is 0.
    double updatePrintTime(int mode = 0);
    // Motion seconds of one bottom or normal layer.
    double layerMotionTime(bool bottom) const;
    // "%1h%2m%3s" of the estimate.
    QString timeText() const;
    QString priceText() const;

    static QString saveFilterForFile(const QString& path);

    // Size of the layer image and the pixel aspect (pixel height over width);
    // replaces the layer image when the size changed.
    void setLayerImageSize(int width, int height, float aspect);
    void updateViewRect();
    void updateColorRamp();
    void paint(QPainter* painter) override;

    Q_INVOKABLE void setSubPictureExportEnable(bool enable) { subPictureExportEnabled = enable; }

    // Written by the image providers on the GUI thread before they call update().
    QImage layerImage;
    int layerImageWidth = 100;
    int layerImageHeight = 100;
    double pixelAspect = 1.0;
    bool greyMappingEnabled = true;
    // Only a sub-range of layers is to be exported; the copies clear it.
    bool subPictureExportEnabled = false;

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

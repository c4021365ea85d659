/*
 * Joins two largely separate states in one item. The summary state is a struct behind a mutex:
 * each getter takes a copy, and each property setter goes through writeSummaryValue_, which
 * stores, recomputes if asked and then notifies. The view state has no lock; centre, scale and
 * item size are its inputs, and the visible rectangle is derived from them by updateViewRect,
 * which has to run after a change. The order in which the signals are declared matters, because
 * announceSummary_ walks a range of them.
 */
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
// view shows the current layer with its grey levels mapped to the preview
// colours, zooms with the wheel and the zoom buttons, pans by dragging, and
// shows a magnifying glass around the pointer. The summary is written by
// whoever produced the preview: the slicer after a run, or the reader of an
// opened slice file on the job thread; the writers read it back, and the
// summary panel edits some of its values. Exactly one item exists while the
// preview area is loaded; the lower layers reach it as the current
// LayerPreviewPort.
class PreviewPaiter : public QQuickPaintedItem, public LayerPreviewPort
{
    Q_OBJECT
    Q_PROPERTY(int previewPainterMode READ getPreviewPainterMode WRITE setPreviewPainterMode NOTIFY
                   previewPainterMode_Notify)
    Q_PROPERTY(bool formatBrushModeSelColor READ getFormatBrushModeSelColor WRITE setFormatBrushModeSelColor NOTIFY
                   formatBrushModeSelColor_Notify)
    Q_PROPERTY(int editPixelBrushWidth READ getEditPixelBrushWidth WRITE setEditPixelBrushWidth NOTIFY
                   editPixelBrushWidth_Notify)
    Q_PROPERTY(int formatBrushWidth READ getFormatBrushWidth WRITE setFormatBrushWidth NOTIFY formatBrushWidth_Notify)
    Q_PROPERTY(uint formatBrushColor READ getFormatBrushColor WRITE setFormatBrushColor NOTIFY formatBrushColor_Notify)
    // The print summary. Numbers the panel edits are texts: the value in
    // the general format with 6 digits; a text that is no number writes 0.
    Q_PROPERTY(double volume READ getVolume NOTIFY volume_Notify)
    Q_PROPERTY(QString price READ priceText NOTIFY price_Notify)
    Q_PROPERTY(QString time READ timeText NOTIFY time_Notify)
    Q_PROPERTY(QString machineType READ getMachineType NOTIFY machineType_Notify)
    Q_PROPERTY(QString machineName READ getMachineName NOTIFY machineName_Notify)
    Q_PROPERTY(QString currFileName READ getCurrFileName NOTIFY currFileName_Notify)
    Q_PROPERTY(double weight READ getWeight NOTIFY weight_Notify)
    Q_PROPERTY(QString layerHeight READ getLayerHeight WRITE setLayerHeight NOTIFY layerHeight_Notify)
    Q_PROPERTY(QString normalExposureTime READ getNormalExposureTime WRITE setNormalExposureTime NOTIFY normalExposureTime_Notify)
    Q_PROPERTY(QString bottomLayerExposureTime READ getBottomLayerExposureTime WRITE setBottomLayerExposureTime NOTIFY bottomLayerExposureTime_Notify)
    Q_PROPERTY(QString normalLayerLiftHeight READ getNormalLayerLiftHeight WRITE setNormalLayerLiftHeight NOTIFY normalLayerLiftHeight_Notify)
    Q_PROPERTY(QString zSlowUpDistance READ getZSlowUpDistance WRITE setZSlowUpDistance NOTIFY zSlowUpDistance_Notify)
    Q_PROPERTY(QString normalLayerLiftSpeed READ getNormalLayerLiftSpeed WRITE setNormalLayerLiftSpeed NOTIFY normalLayerLiftSpeed_Notify)
    Q_PROPERTY(QString normalLayerDropSpeed READ getNormalLayerDropSpeed WRITE setNormalLayerDropSpeed NOTIFY normalLayerDropSpeed_Notify)
    Q_PROPERTY(QString volumeInfo READ getVolumeInfo WRITE setVolumeInfo NOTIFY volumeInfo_Notify)
    Q_PROPERTY(bool bVolumeValid READ getBVolumeValid WRITE setBVolumeValid NOTIFY bVolumeValid_Notify)
    Q_PROPERTY(QString bottomLayerLiftHeight READ getBottomLayerLiftHeight WRITE setBottomLayerLiftHeight NOTIFY bottomLayerLiftHeight_Notify)
    Q_PROPERTY(QString bottomLayerLiftSpeed READ getBottomLayerLiftSpeed WRITE setBottomLayerLiftSpeed NOTIFY bottomLayerLiftSpeed_Notify)
    Q_PROPERTY(QString bottomLightOffTime READ getBottomLightOffTime WRITE setBottomLightOffTime NOTIFY bottomLightOffTime_Notify)
    Q_PROPERTY(QString lightOffTime READ getLightOffTime WRITE setLightOffTime NOTIFY lightOffTime_Notify)
    Q_PROPERTY(int bottomLayerCount READ getBottomLayerCount WRITE setBottomLayerCount NOTIFY bottomLayerCount_Notify)
    Q_PROPERTY(int totalLayer READ getTotalLayer WRITE setTotalLayer NOTIFY totalLayer_Notify)
    Q_PROPERTY(QString normalRestTimeBeforeLift READ getNormalRestTimeBeforeLift WRITE setNormalRestTimeBeforeLift NOTIFY normalRestTimeBeforeLift_Notify)
    Q_PROPERTY(QString normalRestTimeAfterLift READ getNormalRestTimeAfterLift WRITE setNormalRestTimeAfterLift NOTIFY normalRestTimeAfterLift_Notify)
    Q_PROPERTY(QString normalRestTimeAfterRetract READ getNormalRestTimeAfterRetract WRITE setNormalRestTimeAfterRetract NOTIFY normalRestTimeAfterRetract_Notify)
    Q_PROPERTY(int transitionLayerCount READ getTransitionLayerCount WRITE setTransitionLayerCount NOTIFY transitionLayerCount_Notify)
    Q_PROPERTY(int transitionLayerType READ getTransitionLayerType WRITE setTransitionLayerType NOTIFY transitionLayerType_Notify)
    Q_PROPERTY(int printWaitMode READ getPrintWaitMode WRITE setPrintWaitMode NOTIFY printWaitMode_Notify)
    Q_PROPERTY(QString bottomLayerLiftHeight2 READ getBottomLayerLiftHeight2 WRITE setBottomLayerLiftHeight2 NOTIFY bottomLayerLiftHeight2_Notify)
    Q_PROPERTY(QString normalLayerLiftHeight2 READ getNormalLayerLiftHeight2 WRITE setNormalLayerLiftHeight2 NOTIFY normalLayerLiftHeight2_Notify)
    Q_PROPERTY(QString normalLayerDropHeight2 READ getNormalLayerDropHeight2 WRITE setNormalLayerDropHeight2 NOTIFY normalLayerDropHeight2_Notify)
    Q_PROPERTY(QString bottomLayerLiftSpeed2 READ getBottomLayerLiftSpeed2 WRITE setBottomLayerLiftSpeed2 NOTIFY bottomLayerLiftSpeed2_Notify)
    Q_PROPERTY(QString normalLayerLiftSpeed2 READ getNormalLayerLiftSpeed2 WRITE setNormalLayerLiftSpeed2 NOTIFY normalLayerLiftSpeed2_Notify)
    Q_PROPERTY(QString normalLayerDropSpeed2 READ getNormalLayerDropSpeed2 WRITE setNormalLayerDropSpeed2 NOTIFY normalLayerDropSpeed2_Notify)
    Q_PROPERTY(QString bottomLayerDropSpeed READ getBottomLayerDropSpeed WRITE setBottomLayerDropSpeed NOTIFY bottomLayerDropSpeed_Notify)
    Q_PROPERTY(QString bottomLayerDropSpeed2 READ getBottomLayerDropSpeed2 WRITE setBottomLayerDropSpeed2 NOTIFY bottomLayerDropSpeed2_Notify)
    Q_PROPERTY(QString edgeExposureMM READ getEdgeExposureMM WRITE setEdgeExposureMM NOTIFY edgeExposureMM_Notify)
    Q_PROPERTY(QString edgeExposureTimeS READ getEdgeExposureTimeS WRITE setEdgeExposureTimeS NOTIFY edgeExposureTimeS_Notify)
    Q_PROPERTY(QString bottomEdgeExposureMM READ getBottomEdgeExposureMM WRITE setBottomEdgeExposureMM NOTIFY bottomEdgeExposureMM_Notify)
    Q_PROPERTY(QString bottomEdgeExposureTimeS READ getBottomEdgeExposureTimeS WRITE setBottomEdgeExposureTimeS NOTIFY bottomEdgeExposureTimeS_Notify)
    Q_PROPERTY(QString bottomRestTimeAfterRetract READ getBottomRestTimeAfterRetract WRITE setBottomRestTimeAfterRetract NOTIFY bottomRestTimeAfterRetract_Notify)
    Q_PROPERTY(QString bottomRestTimeAfterLift READ getBottomRestTimeAfterLift WRITE setBottomRestTimeAfterLift NOTIFY bottomRestTimeAfterLift_Notify)
    Q_PROPERTY(QString bottomRestTimeBeforeLift READ getBottomRestTimeBeforeLift WRITE setBottomRestTimeBeforeLift NOTIFY bottomRestTimeBeforeLift_Notify)
    Q_PROPERTY(QString bottomLayerDropHeight2 READ getBottomLayerDropHeight2 WRITE setBottomLayerDropHeight2 NOTIFY bottomLayerDropHeight2_Notify)
public:
    using PrintSummary = ::PrintSummary;

    explicit PreviewPaiter(QQuickItem* parent = nullptr);
    ~PreviewPaiter() override;

    // The item most recently made; null when none exists.
    static PreviewPaiter* getInstance();
    // The preview colours changed: refills the ramp of the item, if any,
    // and repaints it.
    static void refreshColours();

    // Returns a copy made under the mutex, so the caller can keep it without holding a lock. Two
    // separate calls may see different states; code that needs values that belong together takes
    // one copy and reads both from it.
    PrintSummary printSummary() const override;
    // The way to change several values in one go: one lock, one new estimate and one round of
    // notifies. The function passed in must not call back into the summary getters, which lock the
    // same mutex.
    void editPrintSummary(const std::function<void(PrintSummary&)>& edit) override;
    // Blanks the print values through editPrintSummary, so the panel is told as after any other
    // edit.
    void resetPrintInfo() override;
    // The mode is ignored. Returns the new estimate in seconds, or 0 when none could be made, in
    // which case time_Notify is not sent.
    double updatePrintTime(int mode = 0) override;
    // Motion seconds of one bottom or normal layer.
    double layerMotionTime(bool bottom) const;
    // "%1h%2m%3s" of the estimate.
    QString timeText() const;
    // The value followed directly by its unit, without a space between them.
    QString priceText() const;

    // --- the layer view ------------------------------------------------------
    void setLayerImageSize(int width, int height, float aspect) override;
    // update() only schedules a repaint; paint runs later and reads the layer image as it is then.
    void repaintLayer() override { update(); }
    void updateViewRect();
    // Centre (layer-image pixels) and scale of the view, as the island list
    // zooms onto an island; updateViewRect applies them.
    void setViewCentre(double x, double y);
    // Image pixels per device pixel: 2 shows the layer at half size, 0.5 at double size. The
    // visible rectangle stays the old one until updateViewRect runs.
    void setViewScale(double scale);
    // In layer-image pixels, not item pixels. It may lie outside the image after a long drag,
    // since the drag does not clamp it.
    QPointF viewCentre() const { return QPointF(viewCenterX, viewCenterY); }
    // A smaller value means a closer view, so zooming in divides this number.
    double getViewScale() const { return viewScale; }
    // The visible part of the layer image, in image pixels.
    QRectF viewRect() const { return QRectF(QPointF(viewLeft, viewTop), QPointF(viewRight, viewBottom)); }
    // Size of the item in device pixels.
    int itemPixelWidth() const { return viewPixelWidth; }
    // Follows updateSize and setLayerImageSize; the item's own height is not read here.
    int itemPixelHeight() const { return viewPixelHeight; }
    // The position last stored by the mouse or hover handlers, which setLayerImageSize overwrites
    // with the middle of the image.
    QPoint pointer() const { return QPoint(pointerX, pointerY); }
    // The mask keeps the index inside the 256 entries: 300 wraps to 44 rather than stopping at
    // 255.
    QRgb rampColour(int grey) const { return greyColorRamp[size_t(grey & 0xFF)]; }
    // Has to run again whenever the preview colours change, as the ramp holds finished colours and
    // not a link to the settings. It does not repaint; refreshColours does both.
    void updateColorRamp();
    void paint(QPainter* painter) override;
    // The layer as it is shown: grey levels through the ramp, the pixel
    // edits of the current layer drawn over it.
    QImage displayImage();

    // The magnifying glass for a lens of `size` device pixels and a zoom:
    // half the copied square, its side (cell, image pixels) and the side
    // of the lens (a whole multiple of the cell).
    struct Magnifier
    {
        // Image pixels on each side of the middle one; 0 still copies the single pixel under the
        // pointer.
        int half = 0;
        // Always odd when computed, 2 * half + 1, so there is one middle pixel to outline.
        int cell = 1;
        // At 0 or below the lens is not drawn at all.
        int magnified = 0;
    };
    // Depends on its arguments alone, so the geometry can be worked out without an item or an open
    // lens.
    static Magnifier magnifierGeometry(int size, int zoom, double scale);
    // The layer-image pixel under the stored pointer.
    QPoint imagePixelUnderPointer() const;

    // Takes the size in item units and converts it to device pixels; at a ratio of 1.5, 200
    // becomes 300.
    Q_INVOKABLE void updateSize(int width, int height);
    // The same flag that Ctrl+E switches on before it opens its save dialog.
    Q_INVOKABLE void setSubPictureExportEnable(bool enable) { subPictureExportEnabled = enable; }

    int getPreviewPainterMode() const { return previewPainterMode; }
    // Like the four setters below, it notifies even when the value is unchanged, so a handler that
    // writes the property back would be called again.
    void setPreviewPainterMode(int value);
    bool getFormatBrushModeSelColor() const { return formatBrushModeSelColor; }
    void setFormatBrushModeSelColor(bool value);
    int getEditPixelBrushWidth() const { return editPixelBrushWidth; }
    void setEditPixelBrushWidth(int value);
    int getFormatBrushWidth() const { return formatBrushWidth; }
    void setFormatBrushWidth(int value);
    uint getFormatBrushColor() const { return formatBrushColor; }
    // Stores the number as given and does not start a repaint.
    void setFormatBrushColor(uint value);

    // A property without a setter: it changes only through editPrintSummary, whose announcement
    // includes volume_Notify.
    double getVolume() const { return printSummary().volume; }
    QString getMachineType() const { return printSummary().machineType; }
    QString getMachineName() const { return printSummary().machineName; }
    // Read under the lock like the numbers, because a reader on a job thread may be replacing the
    // text.
    QString getCurrFileName() const { return printSummary().currFileName; }
    double getWeight() const { return printSummary().weight; }
    // Six digits hide the float rounding of typed values: "0.05" is stored as about 0.0500000007
    // and shown as 0.05 again.
    QString getLayerHeight() const { return summaryNumber_(printSummary().layerHeight); }
    // The pattern of the text setters below: the field and the notify are passed as a pair and
    // must belong to the same property. A wrong pair compiles, but leaves the display of the
    // edited value stale.
    void setLayerHeight(const QString& text) { writeSummaryNumber_(&PrintSummary::layerHeight, text, &PreviewPaiter::layerHeight_Notify); }
    QString getNormalExposureTime() const { return summaryNumber_(printSummary().normalExposureTime); }
    // Typed text that is no number stores 0 here too, and the estimate is then recomputed from
    // that 0.
    void setNormalExposureTime(const QString& text) { writeSummaryNumber_(&PrintSummary::normalExposureTime, text, &PreviewPaiter::normalExposureTime_Notify); }
    QString getBottomLayerExposureTime() const { return summaryNumber_(printSummary().bottomLayerExposureTime); }
    void setBottomLayerExposureTime(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLayerExposureTime, text, &PreviewPaiter::bottomLayerExposureTime_Notify); }
    QString getNormalLayerLiftHeight() const { return summaryNumber_(printSummary().normalLayerLiftHeight); }
    void setNormalLayerLiftHeight(const QString& text) { writeSummaryNumber_(&PrintSummary::normalLayerLiftHeight, text, &PreviewPaiter::normalLayerLiftHeight_Notify); }
    QString getZSlowUpDistance() const { return summaryNumber_(printSummary().zSlowUpDistance); }
    // The general format may switch to an exponent for very small or large values: 0.00001 is
    // shown as 1e-05, a form that toFloat reads back.
    void setZSlowUpDistance(const QString& text) { writeSummaryNumber_(&PrintSummary::zSlowUpDistance, text, &PreviewPaiter::zSlowUpDistance_Notify); }
    QString getNormalLayerLiftSpeed() const { return summaryNumber_(printSummary().normalLayerLiftSpeed); }
    void setNormalLayerLiftSpeed(const QString& text) { writeSummaryNumber_(&PrintSummary::normalLayerLiftSpeed, text, &PreviewPaiter::normalLayerLiftSpeed_Notify); }
    QString getNormalLayerDropSpeed() const { return summaryNumber_(printSummary().normalLayerDropSpeed); }
    void setNormalLayerDropSpeed(const QString& text) { writeSummaryNumber_(&PrintSummary::normalLayerDropSpeed, text, &PreviewPaiter::normalLayerDropSpeed_Notify); }
    QString getVolumeInfo() const { return printSummary().volumeInfo; }
    // Passes false, so the estimate is not recomputed; only volumeInfo_Notify is sent.
    void setVolumeInfo(const QString& value) { writeSummaryValue_(&PrintSummary::volumeInfo, value, &PreviewPaiter::volumeInfo_Notify, false); }
    bool getBVolumeValid() const { return printSummary().bVolumeValid; }
    // Written without recomputing the time, like the volume text; the flag and the text are two
    // separate writes with a notify each.
    void setBVolumeValid(bool value) { writeSummaryValue_(&PrintSummary::bVolumeValid, value, &PreviewPaiter::bVolumeValid_Notify, false); }
    QString getBottomLayerLiftHeight() const { return summaryNumber_(printSummary().bottomLayerLiftHeight); }
    void setBottomLayerLiftHeight(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLayerLiftHeight, text, &PreviewPaiter::bottomLayerLiftHeight_Notify); }
    QString getBottomLayerLiftSpeed() const { return summaryNumber_(printSummary().bottomLayerLiftSpeed); }
    void setBottomLayerLiftSpeed(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLayerLiftSpeed, text, &PreviewPaiter::bottomLayerLiftSpeed_Notify); }
    QString getBottomLightOffTime() const { return summaryNumber_(printSummary().bottomLightOffTime); }
    void setBottomLightOffTime(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLightOffTime, text, &PreviewPaiter::bottomLightOffTime_Notify); }
    QString getLightOffTime() const { return summaryNumber_(printSummary().lightOffTime); }
    void setLightOffTime(const QString& text) { writeSummaryNumber_(&PrintSummary::lightOffTime, text, &PreviewPaiter::lightOffTime_Notify); }
    int getBottomLayerCount() const { return printSummary().bottomLayerCount; }
    // An int needs no parsing, so it goes straight to the template. The true asks for a new
    // estimate.
    void setBottomLayerCount(int value) { writeSummaryValue_(&PrintSummary::bottomLayerCount, value, &PreviewPaiter::bottomLayerCount_Notify, true); }
    int getTotalLayer() const { return printSummary().totalLayer; }
    // Recomputes the time, so time_Notify comes before totalLayer_Notify whenever an estimate
    // could be made.
    void setTotalLayer(int value) { writeSummaryValue_(&PrintSummary::totalLayer, value, &PreviewPaiter::totalLayer_Notify, true); }
    QString getNormalRestTimeBeforeLift() const { return summaryNumber_(printSummary().normalRestTimeBeforeLift); }
    void setNormalRestTimeBeforeLift(const QString& text) { writeSummaryNumber_(&PrintSummary::normalRestTimeBeforeLift, text, &PreviewPaiter::normalRestTimeBeforeLift_Notify); }
    QString getNormalRestTimeAfterLift() const { return summaryNumber_(printSummary().normalRestTimeAfterLift); }
    void setNormalRestTimeAfterLift(const QString& text) { writeSummaryNumber_(&PrintSummary::normalRestTimeAfterLift, text, &PreviewPaiter::normalRestTimeAfterLift_Notify); }
    QString getNormalRestTimeAfterRetract() const { return summaryNumber_(printSummary().normalRestTimeAfterRetract); }
    void setNormalRestTimeAfterRetract(const QString& text) { writeSummaryNumber_(&PrintSummary::normalRestTimeAfterRetract, text, &PreviewPaiter::normalRestTimeAfterRetract_Notify); }
    int getTransitionLayerCount() const { return printSummary().transitionLayerCount; }
    // The count and the type have separate setters, so changing both from the panel computes the
    // estimate twice; editPrintSummary does it once.
    void setTransitionLayerCount(int value) { writeSummaryValue_(&PrintSummary::transitionLayerCount, value, &PreviewPaiter::transitionLayerCount_Notify, true); }
    int getTransitionLayerType() const { return printSummary().transitionLayerType; }
    void setTransitionLayerType(int value) { writeSummaryValue_(&PrintSummary::transitionLayerType, value, &PreviewPaiter::transitionLayerType_Notify, true); }
    int getPrintWaitMode() const { return printSummary().printWaitMode; }
    // Recomputes the estimate like the other numbers, although the mode is a choice and not an
    // amount.
    void setPrintWaitMode(int value) { writeSummaryValue_(&PrintSummary::printWaitMode, value, &PreviewPaiter::printWaitMode_Notify, true); }
    QString getBottomLayerLiftHeight2() const { return summaryNumber_(printSummary().bottomLayerLiftHeight2); }
    // The values ending in 2 are fields of their own: writing one leaves the field without the 2
    // unchanged.
    void setBottomLayerLiftHeight2(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLayerLiftHeight2, text, &PreviewPaiter::bottomLayerLiftHeight2_Notify); }
    QString getNormalLayerLiftHeight2() const { return summaryNumber_(printSummary().normalLayerLiftHeight2); }
    void setNormalLayerLiftHeight2(const QString& text) { writeSummaryNumber_(&PrintSummary::normalLayerLiftHeight2, text, &PreviewPaiter::normalLayerLiftHeight2_Notify); }
    QString getNormalLayerDropHeight2() const { return summaryNumber_(printSummary().normalLayerDropHeight2); }
    void setNormalLayerDropHeight2(const QString& text) { writeSummaryNumber_(&PrintSummary::normalLayerDropHeight2, text, &PreviewPaiter::normalLayerDropHeight2_Notify); }
    QString getBottomLayerLiftSpeed2() const { return summaryNumber_(printSummary().bottomLayerLiftSpeed2); }
    void setBottomLayerLiftSpeed2(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLayerLiftSpeed2, text, &PreviewPaiter::bottomLayerLiftSpeed2_Notify); }
    QString getNormalLayerLiftSpeed2() const { return summaryNumber_(printSummary().normalLayerLiftSpeed2); }
    void setNormalLayerLiftSpeed2(const QString& text) { writeSummaryNumber_(&PrintSummary::normalLayerLiftSpeed2, text, &PreviewPaiter::normalLayerLiftSpeed2_Notify); }
    QString getNormalLayerDropSpeed2() const { return summaryNumber_(printSummary().normalLayerDropSpeed2); }
    void setNormalLayerDropSpeed2(const QString& text) { writeSummaryNumber_(&PrintSummary::normalLayerDropSpeed2, text, &PreviewPaiter::normalLayerDropSpeed2_Notify); }
    QString getBottomLayerDropSpeed() const { return summaryNumber_(printSummary().bottomLayerDropSpeed); }
    // Has its own field beside the normal drop speed, so an edit of one does not carry over to the
    // other.
    void setBottomLayerDropSpeed(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLayerDropSpeed, text, &PreviewPaiter::bottomLayerDropSpeed_Notify); }
    QString getBottomLayerDropSpeed2() const { return summaryNumber_(printSummary().bottomLayerDropSpeed2); }
    void setBottomLayerDropSpeed2(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLayerDropSpeed2, text, &PreviewPaiter::bottomLayerDropSpeed2_Notify); }
    QString getEdgeExposureMM() const { return summaryNumber_(printSummary().edgeExposureMM); }
    // Passes through the same recompute as the motion values, so an edit here sends time_Notify as
    // well when an estimate exists.
    void setEdgeExposureMM(const QString& text) { writeSummaryNumber_(&PrintSummary::edgeExposureMM, text, &PreviewPaiter::edgeExposureMM_Notify); }
    QString getEdgeExposureTimeS() const { return summaryNumber_(printSummary().edgeExposureTimeS); }
    void setEdgeExposureTimeS(const QString& text) { writeSummaryNumber_(&PrintSummary::edgeExposureTimeS, text, &PreviewPaiter::edgeExposureTimeS_Notify); }
    QString getBottomEdgeExposureMM() const { return summaryNumber_(printSummary().bottomEdgeExposureMM); }
    void setBottomEdgeExposureMM(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomEdgeExposureMM, text, &PreviewPaiter::bottomEdgeExposureMM_Notify); }
    QString getBottomEdgeExposureTimeS() const { return summaryNumber_(printSummary().bottomEdgeExposureTimeS); }
    void setBottomEdgeExposureTimeS(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomEdgeExposureTimeS, text, &PreviewPaiter::bottomEdgeExposureTimeS_Notify); }
    QString getBottomRestTimeAfterRetract() const { return summaryNumber_(printSummary().bottomRestTimeAfterRetract); }
    // The rest times for bottom layers are stored apart from the normal ones above; an edit
    // changes one field only.
    void setBottomRestTimeAfterRetract(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomRestTimeAfterRetract, text, &PreviewPaiter::bottomRestTimeAfterRetract_Notify); }
    QString getBottomRestTimeAfterLift() const { return summaryNumber_(printSummary().bottomRestTimeAfterLift); }
    void setBottomRestTimeAfterLift(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomRestTimeAfterLift, text, &PreviewPaiter::bottomRestTimeAfterLift_Notify); }
    QString getBottomRestTimeBeforeLift() const { return summaryNumber_(printSummary().bottomRestTimeBeforeLift); }
    void setBottomRestTimeBeforeLift(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomRestTimeBeforeLift, text, &PreviewPaiter::bottomRestTimeBeforeLift_Notify); }
    QString getBottomLayerDropHeight2() const { return summaryNumber_(printSummary().bottomLayerDropHeight2); }
    // Its notify is the last one that announceSummary_ sends, so renaming the signal means
    // changing the name there as well.
    void setBottomLayerDropHeight2(const QString& text) { writeSummaryNumber_(&PrintSummary::bottomLayerDropHeight2, text, &PreviewPaiter::bottomLayerDropHeight2_Notify); }

public slots:
    // The zoom buttons: enlarge and shrink by the hub's steps, or jump to
    // the hub's current scale.
    void qmlEnlargeSlots();
    // Multiplies the scale by the hub's shrink number: 2 takes a scale of 0.5 to 1.0.
    void qmlShrinkSlots();
    // Sets the scale outright instead of multiplying it. updateViewRect then reports the same
    // value back to the hub.
    void qmlNowScaleChangeSlots();

signals:
    // First of the announced range. The summary signals have to stay together from here to
    // bottomLayerDropHeight2_Notify, because moc numbers them in this order; a new one put between
    // them is announced without further code.
    void volume_Notify();
    void price_Notify();
    // updatePrintTime sends it on its own after a new estimate. It also lies in the announced
    // range, so editPrintSummary normally sends it twice, which does no more than make the text be
    // read again.
    void time_Notify();
    // This and the next three signals have no property setter behind them, so this class sends
    // them only as part of the announcement.
    void machineType_Notify();
    void machineName_Notify();
    void currFileName_Notify();
    void weight_Notify();
    void layerHeight_Notify();
    void normalExposureTime_Notify();
    void bottomLayerExposureTime_Notify();
    void normalLayerLiftHeight_Notify();
    void zSlowUpDistance_Notify();
    void normalLayerLiftSpeed_Notify();
    void normalLayerDropSpeed_Notify();
    void volumeInfo_Notify();
    void bVolumeValid_Notify();
    void bottomLayerLiftHeight_Notify();
    void bottomLayerLiftSpeed_Notify();
    void bottomLightOffTime_Notify();
    void lightOffTime_Notify();
    void bottomLayerCount_Notify();
    void totalLayer_Notify();
    void normalRestTimeBeforeLift_Notify();
    void normalRestTimeAfterLift_Notify();
    void normalRestTimeAfterRetract_Notify();
    void transitionLayerCount_Notify();
    void transitionLayerType_Notify();
    void printWaitMode_Notify();
    void bottomLayerLiftHeight2_Notify();
    void normalLayerLiftHeight2_Notify();
    void normalLayerDropHeight2_Notify();
    void bottomLayerLiftSpeed2_Notify();
    void normalLayerLiftSpeed2_Notify();
    void normalLayerDropSpeed2_Notify();
    void bottomLayerDropSpeed_Notify();
    void bottomLayerDropSpeed2_Notify();
    void edgeExposureMM_Notify();
    void edgeExposureTimeS_Notify();
    void bottomEdgeExposureMM_Notify();
    void bottomEdgeExposureTimeS_Notify();
    void bottomRestTimeAfterRetract_Notify();
    void bottomRestTimeAfterLift_Notify();
    void bottomRestTimeBeforeLift_Notify();
    // Last of the announced range; a summary signal declared after it would be left out of
    // announceSummary_.
    void bottomLayerDropHeight2_Notify();
    // From here on the signals belong to the tools of the view. They are sent by their own setters
    // only, and a changed summary does not trigger them.
    void previewPainterMode_Notify();
    void formatBrushModeSelColor_Notify();
    void editPixelBrushWidth_Notify();
    void formatBrushWidth_Notify();
    void formatBrushColor_Notify();

protected:
    // Called by Qt only while the item has active focus, which a mouse press takes.
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Runs while a button is held, whichever one it is; movement without a button arrives in
    // hoverMoveEvent instead.
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Ends in zoomTo_ like the zoom buttons, so the hub learns the new scale in each case.
    void wheelEvent(QWheelEvent* event) override;
    void hoverMoveEvent(QHoverEvent* event) override;

private:
    // A stored number as the summary shows it (general format, 6 digits).
    static QString summaryNumber_(double value) { return QString::number(value, 'g', 6); }
    // Stores a number the panel typed, recomputes the estimate and tells.
    void writeSummaryNumber_(double PrintSummary::*field, const QString& text, void (PreviewPaiter::*notify)());
    // T is deduced from both the field and the value, and the two must agree exactly: a float
    // passed for a double field does not compile.
    template <typename T>
    void writeSummaryValue_(T PrintSummary::*field, const T& value, void (PreviewPaiter::*notify)(), bool recompute)
    {
        {
            // The inner block ends the lock before updatePrintTime and the notify, both of which
            // lead back to this mutex.
            QMutexLocker lock(&summaryMutex);
            summary.*field = value;
        }
        // Done before the notify, so a slot that also reads the time finds the estimate for the
        // new value.
        if (recompute)
            updatePrintTime(0);
        // Calls the signal through its member pointer. It is sent even when the stored value is
        // the same as before.
        emit(this->*notify)();
    }
    // Tells the summary's readers that any of its values may have changed.
    void announceSummary_();
    // Asks the current machine's settings anew on each call, so a change there counts from the
    // next estimate on, not at once.
    double compensationSeconds_() const;
    // The shared end of wheel, button and jump zooming: it stores the scale, derives the
    // rectangle, and schedules the repaint.
    void zoomTo_(double scale);
    // Converts item units to device pixels and rounds: 10.4 at a ratio of 1.5 is stored as 16.
    void storePointer_(const QPointF& position);
    // Gets the image already prepared by displayImage, so the lens shows the mapped colours and
    // pixel edits without preparing them twice.
    void paintMagnifier_(QPainter* painter, const QImage& shown) const;

    // Mutable so that the const printSummary() can lock it. It is not recursive: code that holds
    // it must not call a getter, a setter or updatePrintTime.
    mutable QMutex summaryMutex;
    // Touched only with summaryMutex held, because the interface and a job thread both use it.
    PrintSummary summary;
    // Indexed by grey level, 0 to 255, with opaque colours once updateColorRamp has run in the
    // constructor.
    std::array<QRgb, 256> greyColorRamp{};

    // Device pixels per item unit, replaced in the constructor by the view state's value.
    double devicePixelRatio = 1.0;
    // In device pixels, so dividing by devicePixelRatio gives the item's size again, as paint does
    // for its target.
    int viewPixelWidth = 100, viewPixelHeight = 100;
    // Layer-image pixels per device pixel. Code that sets it follows with updateViewRect, or the
    // picture keeps its old zoom.
    double viewScale = 1.0;
    // Before the first layer size: the middle of the default 100 x 100 image.
    double viewCenterX = 50.0, viewCenterY = 50.0;
    // Derived by updateViewRect from centre, scale and size; paint reads these four and not the
    // centre. A direct change here is lost at the next zoom or drag.
    double viewLeft = 0.0, viewTop = 0.0, viewRight = 100.0, viewBottom = 100.0;
    // The starting point for the next drag step and the place where the lens is drawn.
    int pointerX = 0, pointerY = 0;

    // Any value other than 0 makes each hover move repaint the view, even with the lens closed.
    int previewPainterMode = 0;
    bool formatBrushModeSelColor = false;
    int editPixelBrushWidth = 1;
    int formatBrushWidth = 1;
    uint formatBrushColor = 0xffffff;
};

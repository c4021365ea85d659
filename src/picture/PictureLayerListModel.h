#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QVector2D>

#include <atomic>
#include <vector>

#include "io/PictureDesignerPort.h"

class PictureLayer;
class PictureLayerPainter;

// The picture designer's document: its rows are the layers, bottom first.
// Lives on the GUI thread and owns every layer.
class PictureLayerListModel : public QAbstractListModel, public PictureDesignerPort
{
    Q_OBJECT
public:
    enum Roles { NameRole = Qt::UserRole + 1, LayerVisibleRole, LayerColorRole };

    static PictureLayerListModel* getInstance();
    ~PictureLayerListModel() override;

    // Size and centre of the editor's selection in pixels, and its size in
    // millimetres. Writing the properties only stores the numbers; the
    // setItem... methods resize and move the selection.
    Q_PROPERTY(double itemSizeX READ getItemSizeX WRITE storeItemSizeX NOTIFY itemSizeX_Notify)
    Q_PROPERTY(double itemSizeY READ getItemSizeY WRITE storeItemSizeY NOTIFY itemSizeY_Notify)
    Q_PROPERTY(double itemSizeX_mm READ getItemSizeX_mm WRITE storeItemSizeX_mm NOTIFY itemSizeX_mm_Notify)
    Q_PROPERTY(double itemSizeY_mm READ getItemSizeY_mm WRITE storeItemSizeY_mm NOTIFY itemSizeY_mm_Notify)
    Q_PROPERTY(double itemPosX READ getItemPosX WRITE storeItemPosX NOTIFY itemPosX_Notify)
    Q_PROPERTY(double itemPosY READ getItemPosY WRITE storeItemPosY NOTIFY itemPosY_Notify)
    // The designer's text tags, for the panel's tag list.
    Q_PROPERTY(QObject* textTags READ getTextTags CONSTANT)
    // The text style new text and tags take, for the panel's font controls.
    Q_PROPERTY(QObject* textFont READ getTextFont CONSTANT)
    double getItemSizeX() const { return itemSizeX; }
    double getItemSizeY() const { return itemSizeY; }
    double getItemSizeX_mm() const { return itemSizeX_mm; }
    double getItemSizeY_mm() const { return itemSizeY_mm; }
    double getItemPosX() const { return itemPosX; }
    double getItemPosY() const { return itemPosY; }
    void storeItemSizeX(double value);
    void storeItemSizeY(double value);
    void storeItemSizeX_mm(double value);
    void storeItemSizeY_mm(double value);
    void storeItemPosX(double value);
    void storeItemPosY(double value);
    QObject* getTextTags() const;
    QObject* getTextFont() const;

    // Recomputes the six selection fields from the editor's selection.
    Q_INVOKABLE void updateSelectionGeometry();
    Q_INVOKABLE void setItemPosX(double value);
    Q_INVOKABLE void setItemPosY(double value);
    Q_INVOKABLE void setItemSizeX(double value);
    Q_INVOKABLE void setItemSizeY(double value);
    Q_INVOKABLE void setItemSizeX_mm(double value);
    Q_INVOKABLE void setItemSizeY_mm(double value);
    Q_INVOKABLE void setItemMirrorX();
    Q_INVOKABLE void setItemMirrorY();
    // Adds the convex hull of the selected paths to the current layer.
    Q_INVOKABLE void genItemConvexHull();
    // Adds the outlines of the selected paths grown by value millimetres.
    Q_INVOKABLE void setItemOffset(double value);
    // A closed straight-edged path item through the pixel points; none for
    // fewer than three points or without an editor. The caller owns it.
    PictureItem* pathItemFromPoints(const std::vector<QVector2D>& points) const;

    // The text's outlines stored under a tag id in the current layer,
    // replacing that tag's earlier outlines.
    Q_INVOKABLE void drawTextWithID(int id, const QString& text);

    // Conversions of the editor's selected pictures and texts.
    Q_INVOKABLE void currImageToGrey(double grey);
    Q_INVOKABLE void currImageToBlurred(double pixel);
    Q_INVOKABLE void currImageToLines();
    Q_INVOKABLE void currImageToPath();
    Q_INVOKABLE void currImageTo3D();

    double itemSizeX = 0.0;
    double itemSizeY = 0.0;
    double itemSizeX_mm = 0.0;
    double itemSizeY_mm = 0.0;
    double itemPosX = 0.0;
    double itemPosY = 0.0;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The drawing area of a plate: 1080 pixels high, or 1920 wide for
    // plates wider than 16:9.
    static QSize paintSizeFor(double plateWidth, double plateDepth);

    // The current layer; an empty document gets its first layer here.
    PictureLayer* currLayer();

    Q_INVOKABLE int getPaintWidth() const { return paintWidth; }
    Q_INVOKABLE int getPaintHeight() const override { return paintHeight; }
    void addToCurrentLayer(const QList<PictureItem*>& items) override;
    std::vector<QPointF> visiblePathPoints() const override;
    Q_INVOKABLE void updatePainterSize();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void set_currentLayerIndex(int index);
    Q_INVOKABLE void addNewLayer();
    // Deletes the current layer with its items; the one below becomes current.
    Q_INVOKABLE void deleteCurrLayer();
    // Layers outside the list are left alone.
    Q_INVOKABLE void setLayerName(int index, const QString& name);
    Q_INVOKABLE void setLayerVisible(int index, bool visible);
    // Recolours the current layer and its items; also the drawing colour.
    Q_INVOKABLE void setLayerColor(const QColor& colour);
    Q_INVOKABLE void setPenSize(double size) { penSize = int(size); }
    Q_INVOKABLE void setColor(const QColor& colour) { color = colour; }

    // The current layer's place in the tag, millimetres; 0 without a
    // current layer, where writing does nothing.
    Q_PROPERTY(int currentLayerIndex READ getCurrentLayerIndex WRITE set_currentLayerIndex
                   NOTIFY currentLayerIndex_Notify)
    Q_PROPERTY(double layerZ READ getLayerZ WRITE setLayerZ NOTIFY layerZ_Notify)
    Q_PROPERTY(double layerHeight READ getLayerHeight WRITE set_layerHeight NOTIFY layerHeight_Notify)
    Q_PROPERTY(double layerOffset READ getLayerOffset WRITE setLayerOffset NOTIFY layerOffset_Notify)
    int getCurrentLayerIndex() const { return currentLayerIndex; }
    double getLayerZ() const;
    void setLayerZ(double value);
    double getLayerHeight() const;
    // Also the height the next new layer starts with.
    void set_layerHeight(double value);
    double getLayerOffset() const;
    void setLayerOffset(double value);
    // The current layer's height (0 without one) for the tag preview, which
    // reads it on the render thread while the GUI thread may delete layers.
    float previewLayerHeight() const { return previewLayerHeight_.load(std::memory_order_acquire); }

    int paintWidth = 0;
    int paintHeight = 0;
    QList<PictureLayer*> layers;
    int currentLayerIndex = -1;
    PictureLayer* currentLayer = nullptr;
    QColor color = Qt::red;
    // Tool of the editor: 0 "select", 1 "draw_shape" (drawing items of
    // drawType), 2 "text"; other names leave the mode.
    Q_INVOKABLE void switchDrawTool(const QString& tool);
    // The item kind the shape tool draws, by name; 0 for unknown names.
    Q_INVOKABLE void switchDrawType(const QString& type);
    // The text's glyph outlines at textPos, added to the current layer.
    // While text entry is appending, the text replaces the outlines drawn
    // for the same text object, so typing on grows one text.
    Q_INVOKABLE void drawText(const QString& text);
    QPointF textPos;
    int pixelSize = 20;

    // The text tool's last click (screen pixels of the editor) and the text
    // entry it opened: appending lasts until entry ends or the tool changes;
    // each click names a new text object with a running number.
    Q_PROPERTY(int xPosition READ getXPosition WRITE setXPosition NOTIFY xPosition_Notify)
    Q_PROPERTY(int yPosition READ getYPosition WRITE setYPosition NOTIFY yPosition_Notify)
    Q_PROPERTY(int pixelSize READ getPixelSize WRITE set_pixelSize NOTIFY pixelSize_Notify)
    Q_PROPERTY(bool drawTextAppending READ getDrawTextAppending WRITE setDrawTextAppending
                   NOTIFY drawTextAppending_Notify)
    Q_PROPERTY(QString textObjectName READ getTextObjectName NOTIFY textObjectName_Notify)
    int getXPosition() const { return xPosition; }
    void setXPosition(int value);
    int getYPosition() const { return yPosition; }
    void setYPosition(int value);
    int getPixelSize() const { return pixelSize; }
    // Also kept as the size the next start-up begins with.
    void set_pixelSize(int value);
    bool getDrawTextAppending() const { return drawTextAppending; }
    void setDrawTextAppending(bool value);
    QString getTextObjectName() const { return textObjectName; }
    void nextTextObjectName();
    // Forgets which outlines belong to the text being entered; called
    // wherever items may be deleted, so no stale pointer is followed.
    void forgetTextObject();
    int xPosition = 0;
    int yPosition = 0;
    bool drawTextAppending = false;
    QString textObjectName;
    // The editor's zoom, written by the editor as it zooms.
    double scaleRatio = 0.0;
    Q_INVOKABLE void setScaleRatio(double ratio);
    QString drawTool = QStringLiteral("rectangle");
    static int kindOfName(const QString& name);
    static QString nameOfKind(int kind);
    int toolMode = 0;
    int drawType = 0;
    bool shapeDragging = false;
    bool areaSelecting = false;
    // A polygon drawn point by point stays open until closed on its first
    // point; the handle flag holds while the button that added a point is down.
    bool polygonOpen = false;
    bool polygonHandleDragging = false;
    int penSize = 1;
    QColor backgroundColor = Qt::white;
    QString selectDrawType = QStringLiteral("none");

    // Apply builds models on the plate instead of tags on a model.
    Q_PROPERTY(bool isGenerateModelInPlatform READ getIsGenerateModelInPlatform WRITE setIsGenerateModelInPlatform
                   NOTIFY isGenerateModelInPlatform_Notify)
    bool getIsGenerateModelInPlatform() const { return isGenerateModelInPlatform; }
    void setIsGenerateModelInPlatform(bool value);
    bool isGenerateModelInPlatform = false;

    // The tool last chosen and the kind of the item last picked, for the panel.
    Q_PROPERTY(QString drawTool READ getDrawTool NOTIFY drawTool_Notify)
    Q_PROPERTY(QString selectDrawType READ getSelectDrawType NOTIFY selectDrawType_Notify)
    Q_PROPERTY(int fontWeight READ getFontWeight WRITE setFontWeight NOTIFY fontWeight_Notify)
    QString getDrawTool() const { return drawTool; }
    QString getSelectDrawType() const { return selectDrawType; }
    // The kind name of a picked item, announced to the panel.
    void setSelectDrawType(const QString& name);
    int getFontWeight() const { return fontWeight; }
    void setFontWeight(int value);
    int fontWeight = 57;

    // Forwarded to the editor; nothing without one.
    Q_INVOKABLE void allCleanFunction();
    Q_INVOKABLE void sendSelectCleanFunction();
    Q_INVOKABLE void applyAllLayer();

    // Where the editor reports the cursor, and where QML shows a picture
    // waiting to be placed (canvas pixels).
    Q_PROPERTY(QString currCursorPosInfo READ getCurrCursorPosInfo WRITE setCurrCursorPosInfo
                   NOTIFY currCursorPosInfo_Notify)
    Q_PROPERTY(float imageOffsetX READ getImageOffsetX WRITE setImageOffsetX NOTIFY imageOffsetX_Notify)
    Q_PROPERTY(float imageOffsetY READ getImageOffsetY WRITE setImageOffsetY NOTIFY imageOffsetY_Notify)
    QString getCurrCursorPosInfo() const { return currCursorPosInfo; }
    void setCurrCursorPosInfo(const QString& value);
    float getImageOffsetX() const { return imageOffsetX; }
    void setImageOffsetX(float value);
    float getImageOffsetY() const { return imageOffsetY; }
    void setImageOffsetY(float value);
    QString currCursorPosInfo;
    float imageOffsetX = 0.0f;
    float imageOffsetY = 0.0f;

    // A loaded picture waiting to be placed, and its black-and-transparent
    // preview as a PNG data URL (empty while none waits).
    Q_PROPERTY(QString importImageBase READ getImportImageBase NOTIFY importImageBase_Notify)
    Q_PROPERTY(QString imageFilePath READ getImageFilePath NOTIFY imageFilePath_Notify)
    Q_PROPERTY(int imageConvertThreshold READ getImageConvertThreshold WRITE setImageConvertThreshold
                   NOTIFY imageConvertThreshold_Notify)
    Q_PROPERTY(double imageConvertHeight READ getImageConvertHeight WRITE setImageConvertHeight
                   NOTIFY imageConvertHeight_Notify)
    QString getImportImageBase() const { return importImageBase; }
    QString getImageFilePath() const { return imageFilePath; }
    int getImageConvertThreshold() const { return imageConvertThreshold; }
    void setImageConvertThreshold(int value);
    double getImageConvertHeight() const { return imageConvertHeight; }
    void setImageConvertHeight(double value);
    // Hands a loaded picture over (GUI thread) and rebuilds the preview.
    void setImportImage(const QImage& image, const QString& path);
    // The preview of a picture: light pixels (grey above the threshold)
    // black, the rest transparent, at the given height.
    static QImage thresholdPreview(const QImage& picture, int height, int threshold);
    // The picture at the given height as the preview and the placing take
    // it: transparent parts count as dark whatever the picture's own size.
    static QImage scaledPicture(const QImage& picture, int height);

    QImage importImage;
    QString imageFilePath;
    QString importImageBase;
    int imageConvertThreshold = 127;
    double imageConvertHeight = 30.0;

public slots:
    void updateBase64ImageSlot();

signals:
    // Anything may have changed; the editor repaints.
    void dataChanged();
    void itemSizeX_Notify();
    void itemSizeY_Notify();
    void itemSizeX_mm_Notify();
    void itemSizeY_mm_Notify();
    void itemPosX_Notify();
    void itemPosY_Notify();
    void currentLayerIndex_Notify();
    void currCursorPosInfo_Notify();
    void imageOffsetX_Notify();
    void imageOffsetY_Notify();
    void layerZ_Notify();
    void layerHeight_Notify();
    void layerOffset_Notify();
    void importImageBase_Notify();
    void imageFilePath_Notify();
    void imageConvertThreshold_Notify();
    void imageConvertHeight_Notify();
    // Also sent when the editor's zoom changes what a pixel means.
    void pixelSize_Notify();
    void xPosition_Notify();
    void drawTool_Notify();
    void selectDrawType_Notify();
    void fontWeight_Notify();
    void isGenerateModelInPlatform_Notify();
    void yPosition_Notify();
    void drawTextAppending_Notify();
    void textObjectName_Notify();

private:
    explicit PictureLayerListModel(QObject* parent = nullptr);
    bool holdsIndex_(int index) const { return index >= 0 && index < layers.size(); }

    static const QColor colorTable_[12];

    // The editor's selected items in drawing order.
    QList<PictureItem*> selectedInOrder_(const PictureLayerPainter& editor) const;
    void transformSelection_(double sx, double sy, double dx, double dy);
    // Each selected path flattened into canvas pixels, one list per item.
    std::vector<std::vector<QVector2D>> selectedPathPoints_(const PictureLayerPainter& editor) const;
    void appendPathItems_(const std::vector<std::vector<QVector2D>>& outlines);
    void removeTextObjectOutlines_(PictureLayer* layer);

    // Follows the current layer and its height; written on the GUI thread.
    void publishPreviewLayerHeight_();
    std::atomic<float> previewLayerHeight_{0.0f};

    // The outlines drawn for the text being entered, and their layer.
    PictureLayer* textObjectLayer_ = nullptr;
    QList<PictureItem*> textObjectItems_;
};

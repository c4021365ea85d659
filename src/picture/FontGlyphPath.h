#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QStringList>

struct PictureItem;

// Turns texts into filled outline items of the picture designer, one bezier
// item per closed glyph contour, in the current text style. GUI thread.
class FontGlyphPath : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString fontName READ getFontName WRITE setFontName NOTIFY fontName_Notify)
    Q_PROPERTY(QStringList fontFamilies READ getFontFamilies WRITE setFontFamilies NOTIFY fontFamilies_Notify)
    Q_PROPERTY(bool isBold READ getIsBold WRITE setIsBold NOTIFY isBold_Notify)
    Q_PROPERTY(bool isItalic READ getIsItalic WRITE setIsItalic NOTIFY isItalic_Notify)
    Q_PROPERTY(int pixelSize READ getPixelSize WRITE setPixelSize NOTIFY pixelSize_Notify)
public:
    static FontGlyphPath* getInstance();

    // Appends the outline items of the text, whose outline's bounding box
    // starts at position, to the list.
    void drawText(const QString& text, QList<PictureItem*>& target, const QPointF& position, int size);

    QString getFontName() const { return fontName; }
    void setFontName(const QString& value);
    QStringList getFontFamilies() const { return fontFamilies; }
    void setFontFamilies(const QStringList& value);
    bool getIsBold() const { return isBold; }
    void setIsBold(bool value);
    bool getIsItalic() const { return isItalic; }
    void setIsItalic(bool value);
    int getPixelSize() const { return pixelSize; }
    void setPixelSize(int value);

    bool isBold = false;
    bool isItalic = false;
    int pixelSize = 20;
    QPainterPath outline;
    QRectF outlineBounds;
    double offsetX = 0.0;
    double offsetY = 0.0;
    QFont font;
    QString fontName;
    QStringList fontFamilies;

signals:
    void fontName_Notify();
    void fontFamilies_Notify();
    void isBold_Notify();
    void isItalic_Notify();
    void pixelSize_Notify();

private:
    FontGlyphPath();
    // The families fontconfig knows, sorted; no folder walk of our own.
    void scanFontFamilies_();
    void pathToItems_(QList<PictureItem*>& target) const;
};

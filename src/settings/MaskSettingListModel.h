#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVector>

// Settings and generator of the LCD mask picture: a grey picture at the
// printer's resolution (255 full light) in one of two layouts, rings of
// equal width around a centre (mode 0) or a grid of cells (mode 1).
// GUI thread.
class MaskSettingListModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int currMode READ getCurrMode WRITE setCurrMode NOTIFY currMode_Notify)
    Q_PROPERTY(float circleCenterA READ getCircleCenterA WRITE setCircleCenterA NOTIFY circleCenterA_Notify)
    Q_PROPERTY(float circleCenterB READ getCircleCenterB WRITE setCircleCenterB NOTIFY circleCenterB_Notify)
    Q_PROPERTY(int centerModeNumOfPart READ getCenterModeNumOfPart WRITE setCenterModeNumOfPart
                   NOTIFY centerModeNumOfPart_Notify)
    Q_PROPERTY(float centerModeEqualRadius READ getCenterModeEqualRadius WRITE setCenterModeEqualRadius
                   NOTIFY centerModeEqualRadius_Notify)
    Q_PROPERTY(int matrixModeNumOfPartM READ getMatrixModeNumOfPartM WRITE setMatrixModeNumOfPartM
                   NOTIFY matrixModeNumOfPartM_Notify)
    Q_PROPERTY(int matrixModeNumOfPartN READ getMatrixModeNumOfPartN WRITE setMatrixModeNumOfPartN
                   NOTIFY matrixModeNumOfPartN_Notify)
public:
    static MaskSettingListModel* getInstance();

    int getCurrMode() const { return currMode; }
    void setCurrMode(int value);
    float getCircleCenterA() const { return circleCenterA; }
    void setCircleCenterA(float value);
    float getCircleCenterB() const { return circleCenterB; }
    void setCircleCenterB(float value);
    int getCenterModeNumOfPart() const { return centerModeNumOfPart; }
    void setCenterModeNumOfPart(int value);
    float getCenterModeEqualRadius() const { return centerModeEqualRadius; }
    void setCenterModeEqualRadius(float value);
    int getMatrixModeNumOfPartM() const { return matrixModeNumOfPartM; }
    void setMatrixModeNumOfPartM(int value);
    int getMatrixModeNumOfPartN() const { return matrixModeNumOfPartN; }
    void setMatrixModeNumOfPartN(int value);

    Q_INVOKABLE void clearCenterModeData() { centerModeData.clear(); }
    Q_INVOKABLE void clearMatrixModeData() { matrixModeData.clear(); }
    Q_INVOKABLE void addCenterModeData(int gray) { centerModeData.append(gray); }
    Q_INVOKABLE void addMatrixModeData(int gray) { matrixModeData.append(gray); }
    Q_INVOKABLE void generateImage() {}

    // Draws the picture for the current printer and saves it under a new
    // name in the "image" folder of the user's configuration folder. False,
    // with nothing written, when the settings do not describe a picture
    // (negative counts, too few greys, no resolution) or saving failed.
    bool generateMaskImage();
    // The picture alone, null when the settings do not describe one.
    QImage drawMaskImage(int width, int height, double machineWidth, double machineDepth) const;
    // The path the next picture is saved under.
    QString nextMaskImagePath() const;

    QVector<int> centerModeData;
    QVector<int> matrixModeData;

signals:
    void currMode_Notify();
    void circleCenterA_Notify();
    void circleCenterB_Notify();
    void centerModeNumOfPart_Notify();
    void centerModeEqualRadius_Notify();
    void matrixModeNumOfPartM_Notify();
    void matrixModeNumOfPartN_Notify();

private:
    MaskSettingListModel();
    bool drawCentre_(QImage& image, double machineWidth, double machineDepth) const;
    bool drawMatrix_(QImage& image) const;

    int currMode = 0;
    float circleCenterA = 0;
    float circleCenterB = 0;
    int centerModeNumOfPart = 0;
    float centerModeEqualRadius = 1.0f;
    int matrixModeNumOfPartM = 0;
    int matrixModeNumOfPartN = 0;
};

#pragma once

#include <QObject>
#include <QString>

// The face image paths of the QML-only cube design (a cube map of six face
// images), in the interface language, with the hovered face marked. A QML
// singleton of module Vexil 1.0.
class QmlOpenglTexture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString frontImage READ getFrontImage WRITE setFrontImage NOTIFY frontImage_Notify)
    Q_PROPERTY(QString backImage READ getBackImage WRITE setBackImage NOTIFY backImage_Notify)
    Q_PROPERTY(QString leftImage READ getLeftImage WRITE setLeftImage NOTIFY leftImage_Notify)
    Q_PROPERTY(QString rightImage READ getRightImage WRITE setRightImage NOTIFY rightImage_Notify)
    Q_PROPERTY(QString topImage READ getTopImage WRITE setTopImage NOTIFY topImage_Notify)
    Q_PROPERTY(QString bottomImage READ getBottomImage WRITE setBottomImage NOTIFY bottomImage_Notify)
public:
    static QmlOpenglTexture* getInstance();

    QString getFrontImage() const { return frontImage; }
    void setFrontImage(const QString& value);
    QString getBackImage() const { return backImage; }
    void setBackImage(const QString& value);
    QString getLeftImage() const { return leftImage; }
    void setLeftImage(const QString& value);
    QString getRightImage() const { return rightImage; }
    void setRightImage(const QString& value);
    QString getTopImage() const { return topImage; }
    void setTopImage(const QString& value);
    QString getBottomImage() const { return bottomImage; }
    void setBottomImage(const QString& value);

    // Every face plain, except `which`, which gets its hover image.
    Q_INVOKABLE void setWhichHover(QString which);

    QString frontImage, backImage, leftImage, rightImage, topImage, bottomImage;

signals:
    void frontImage_Notify();
    void backImage_Notify();
    void leftImage_Notify();
    void rightImage_Notify();
    void topImage_Notify();
    void bottomImage_Notify();

public slots:
    void retranslateSlot();

private:
    QmlOpenglTexture();
    // "_cn" for "zh_cn", "_trcn" for "zh_tw" (any case), else empty.
    static QString suffix_();
    void setFace_(const QString& face, const QString& path);

    const QString prefix_ = QStringLiteral("qrc:/imagesPro/");
    const QString ending_ = QStringLiteral(".png");
    const QString hoverMark_ = QStringLiteral("_hover");
};

/*
 * Composes six image paths from a fixed prefix, the face name, a language suffix, an optional
 * hover mark and the ending, and hands each to its setter, whose signal makes QML read the
 * property again. A language change and a hover call both rebuild the whole set. The hovered face
 * is not remembered, so a language change leaves every face plain until the next hover call.
 */
#include "view/QmlOpenglTexture.h"

#include "settings/GlobalParaPort.h"

QmlOpenglTexture* QmlOpenglTexture::getInstance()
{
    static QmlOpenglTexture* instance = new QmlOpenglTexture();
    return instance;
}

QmlOpenglTexture::QmlOpenglTexture()
{
    // The signal reports later changes only; without this first run the paths would stay empty
    // until the language changes.
    retranslateSlot();
    connect(GlobalParaPort::instance(), &GlobalParaPort::retranslateSig, this, &QmlOpenglTexture::retranslateSlot);
}

QString QmlOpenglTexture::suffix_()
{
    const QString language = GlobalParaPort::instance()->getLanguageName().toLower();
    if (language == QLatin1String("zh_cn"))
        return QStringLiteral("_cn");
    if (language == QLatin1String("zh_tw"))
        return QStringLiteral("_trcn");
    return QString();
}

// Names are compared with case, and one that matches no face changes nothing.
void QmlOpenglTexture::setFace_(const QString& face, const QString& path)
{
    if (face == QLatin1String("top"))
        setTopImage(path);
    else if (face == QLatin1String("bottom"))
        setBottomImage(path);
    else if (face == QLatin1String("front"))
        setFrontImage(path);
    else if (face == QLatin1String("back"))
        setBackImage(path);
    else if (face == QLatin1String("left"))
        setLeftImage(path);
    else if (face == QLatin1String("right"))
        setRightImage(path);
}

void QmlOpenglTexture::retranslateSlot()
{
    const QString suffix = suffix_();
    for (const char* face : {"top", "bottom", "front", "back", "left", "right"})
        setFace_(QLatin1String(face), prefix_ + QLatin1String(face) + suffix + ending_);
}

// With "zh_cn" and which "top", the top becomes "qrc:/imagesPro/top_cn_hover.png" and the front
// "qrc:/imagesPro/front_cn.png". A name that matches no face, such as an empty one, takes the mark
// off all six.
void QmlOpenglTexture::setWhichHover(QString which)
{
    const QString suffix = suffix_();
    for (const char* face : {"top", "bottom", "left", "right", "front", "back"}) {
        const QString mark = which == QLatin1String(face) ? hoverMark_ : QString();
        setFace_(QLatin1String(face), prefix_ + QLatin1String(face) + suffix + mark + ending_);
    }
}

void QmlOpenglTexture::setFrontImage(const QString& value)
{
    frontImage = value;
    emit frontImage_Notify();
}

void QmlOpenglTexture::setBackImage(const QString& value)
{
    backImage = value;
    emit backImage_Notify();
}

void QmlOpenglTexture::setLeftImage(const QString& value)
{
    leftImage = value;
    emit leftImage_Notify();
}

void QmlOpenglTexture::setRightImage(const QString& value)
{
    rightImage = value;
    emit rightImage_Notify();
}

void QmlOpenglTexture::setTopImage(const QString& value)
{
    topImage = value;
    emit topImage_Notify();
}

void QmlOpenglTexture::setBottomImage(const QString& value)
{
    bottomImage = value;
    emit bottomImage_Notify();
}

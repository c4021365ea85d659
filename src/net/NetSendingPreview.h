#pragma once

#include <QByteArray>
#include <QString>

// The preview picture of a printer file from the first bytes of that file,
// as far as they have been fetched.
class NetSendingPreview
{
public:
    // True once the bytes held give the whole preview (or the name has no
    // preview to give); dataUrl then holds the picture, empty for none.
    static bool decode(const QString& fileName, const QByteArray& bytes, QString* dataUrl);
    // A fetch is started only for these names.
    static bool namesPreviewFile(const QString& fileName);

    // The print values of the file header; empty text while not held.
    struct Values
    {
        QString bottomExposureTime, exposureTime, layerHeight;
        QString liftHeight, liftSpeed, dropSpeed;
    };
    [[nodiscard]] static bool readValues(const QByteArray& bytes, Values* values);

private:
    static quint32 word32_(const QByteArray& bytes, qint64 at);
    static float float32_(const QByteArray& bytes, qint64 at);
};

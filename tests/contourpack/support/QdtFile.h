#ifndef TESTS_CONTOURPACK_QDTFILE_H
#define TESTS_CONTOURPACK_QDTFILE_H

#include <QString>
#include <QVector>

// A ".qdt" file read back for checking, strictly: any byte out of place
// makes read() fail.
struct QdtFile
{
    struct Layer
    {
        qint32 minZUm = 0;
        QVector<QVector<qint32>> contours; // x0, y0, x1, y1, ... (um)
    };

    QByteArray magic;
    quint32 version = 0;
    quint32 headerSize = 0;
    quint32 layerCount = 0;
    quint32 thicknessUm = 0;
    qint32 windowMm = 0;
    quint32 rotate = 0;
    quint32 reserved = 0;
    QVector<Layer> layers;

    bool read(const QString& path);
};

#endif

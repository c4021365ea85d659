#pragma once

#include "formats/ZelDlpRecord.h"
#include "formats/ZelDlpRecords.h"

#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QVector>

// The file of the family that a load opened: its records as read (the
// protected generation deciphered into the same head and blocks), kept for
// layer access, preview painting and copies while the preview lasts.
struct ZelDlpOpenFile
{
    static constexpr int kProtectedHeadSize = 40;
    static constexpr int kSettingsSize = 288;
    static constexpr int kTableEntrySize = 16;
    static constexpr int kLayerRecordSize = 88;

    QFile file;
    // Guards every seek and read of `file`: the preview asks on the GUI
    // thread, island detection on its own job.
    QMutex fileMutex;
    QString path;
    // Layer data are grey encodings (".vxr", ".phz", ".gf", ".fdg").
    bool greyMode = false;
    bool protectedGeneration = false;

    ZelDlpRecords records;
    // Set-major: layer i of set s is entry i + s x layer count.
    QVector<ZelDlpRecord> definitions;

    // Protected generation only.
    ZelDlpRecord protectedHead{kProtectedHeadSize};
    ZelDlpRecord settings{kSettingsSize};
    QVector<ZelDlpRecord> layerTable;
    QVector<ZelDlpRecord> layerRecords;

    // The definition index of a height (the heights are layer tops): the
    // definition count for a negative height or one above the last layer.
    int heightToLayerIndex(float z) const;
};

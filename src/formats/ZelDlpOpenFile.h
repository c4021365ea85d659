#pragma once

#include "formats/ZelDlpRecord.h"
#include "formats/ZelDlpRecords.h"
#include "formats/ZelDlpSecrets.h"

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
    // Cipher, scrambler and notice values the file was read with.
    ZelDlpSecrets secrets = ZelDlpSecrets::defaults();
    // The printer the file was written for (slicer block name bytes).
    QString machineName;

    ZelDlpRecords records;
    // Set-major: layer i of set s is entry i + s x layer count.
    QVector<ZelDlpRecord> definitions;

    // Protected generation only.
    ZelDlpRecord protectedHead{kProtectedHeadSize};
    ZelDlpRecord settings{kSettingsSize};
    QVector<ZelDlpRecord> layerTable;
    QVector<ZelDlpRecord> layerRecords;

    int layerCount() const { return int(records.head.u32(ZelDlpRecords::HeadLayerCount)); }
    int setCount() const { return int(records.head.u32(ZelDlpRecords::HeadSetCount)); }
    int width() const { return int(records.head.u32(ZelDlpRecords::HeadResolutionX)); }
    int height() const { return int(records.head.u32(ZelDlpRecords::HeadResolutionY)); }
    // The set whose layers make the 3D preview: the middle one.
    int previewSet() const { return setCount() < 2 ? 0 : setCount() / 2; }

    // Forgets everything read; closes the file.
    void reset();

    // The definition index of a height (the heights are layer tops): the
    // definition count for a negative height or one above the last layer.
    int heightToLayerIndex(float z) const;
};

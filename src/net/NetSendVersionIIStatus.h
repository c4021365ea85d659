#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

// The latest status a second-generation printer reported. Partial messages
// update it in place: a key that is absent leaves its field as it was.
struct NetSendVersionIIStatus
{
    enum MachineStatus { StatusIdle = 0, StatusPrinting = 1, StatusReceiving = 2 };
    enum TransferStatus { TransferDownloading = 0, TransferChecking = 1, TransferDone = 2, TransferCheckFailed = 4,
                          TransferCancelled = 5 };

    struct PrintInfo
    {
        int status = 0;
        int currentLayer = 0;
        int totalLayer = 0;
        int currentTicks = 0;
        int totalTicks = 0;
        int errorNumber = 0;
        QString filename;
    };
    struct FileTransferInfo
    {
        int status = 0;
        int downloadOffset = 0;
        int checkOffset = 0;
        int fileTotalSize = 0;
        QString filename;
    };

    int currentStatus = -1;
    int previousStatus = 0;
    PrintInfo printInfo;
    FileTransferInfo fileTransferInfo;

    void readFrom(const QJsonObject& object);
};

Q_DECLARE_METATYPE(NetSendVersionIIStatus)

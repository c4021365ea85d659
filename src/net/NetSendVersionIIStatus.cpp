#include "net/NetSendVersionIIStatus.h"

#include "net/NetSendVersionIIProtocol.h"

using P = NetSendVersionIIProtocol;

void NetSendVersionIIStatus::readFrom(const QJsonObject& object)
{
    P::readInt(object, "CurrentStatus", currentStatus);
    P::readInt(object, "PreviousStatus", previousStatus);
    if (object.contains(QLatin1String("PrintInfo"))) {
        const QJsonObject print = object.value(QLatin1String("PrintInfo")).toObject();
        P::readInt(print, "Status", printInfo.status);
        P::readInt(print, "CurrentLayer", printInfo.currentLayer);
        P::readInt(print, "TotalLayer", printInfo.totalLayer);
        P::readInt(print, "CurrentTicks", printInfo.currentTicks);
        P::readInt(print, "TotalTicks", printInfo.totalTicks);
        P::readInt(print, "ErrorNumber", printInfo.errorNumber);
        P::readText(print, "Filename", printInfo.filename);
    }
    if (object.contains(QLatin1String("FileTransferInfo"))) {
        const QJsonObject transfer = object.value(QLatin1String("FileTransferInfo")).toObject();
        P::readInt(transfer, "Status", fileTransferInfo.status);
        P::readInt(transfer, "DownloadOffset", fileTransferInfo.downloadOffset);
        P::readInt(transfer, "CheckOffset", fileTransferInfo.checkOffset);
        P::readInt(transfer, "FileTotalSize", fileTransferInfo.fileTotalSize);
        P::readText(transfer, "Filename", fileTransferInfo.filename);
    }
}

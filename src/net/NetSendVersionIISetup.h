#pragma once

#include "net/NetSendVersionIClient.h"

class QObject;
class QString;

// Connects the printer link to the rest of the program: the settings it
// reads, the printer pictures, the current printer's resolution and type,
// the progress display and its close button; then starts the broker and
// the file server. Start-up calls it once on the GUI thread, after the QML
// types are registered and before the main QML file is loaded, with
// NetSendTransferStation::getInstance().
void setupNetSendVersionII(QObject* station);

// Hands a send to a first-generation printer to its own sender, with the
// package size, protocol version and share account of its discovery reply.
void sendToVersionIPrinter(const QString& fileName, NetSendVersionIClient::ptr client);

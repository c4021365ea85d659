#pragma once

#include <QObject>

#include "jobs/OperationRecord.h"

// Tells the slicing job of every user operation done, undone or redone, so a
// preview of a scene that changed is dropped. The operation registry
// (ToolsProxy) derives from it and is installed at start-up; until then no
// operation runs.
class OperationSignalPort : public QObject
{
    Q_OBJECT
public:
    static OperationSignalPort* instance();
    static void install(OperationSignalPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(OperationSignalPort* (*maker)());

    ~OperationSignalPort() override;

signals:
    void doOperationSig(op_type_t opType);
};

#pragma once

#include <QHash>
#include <QPair>
#include <QString>

// What each known printer model accepts: first the second-stage lift and
// drop motion, second the further print parameters. Names compare exactly.
class MachineCapabilityTable
{
public:
    using Flags = QPair<bool, bool>;

    static QHash<QString, Flags> build();
};

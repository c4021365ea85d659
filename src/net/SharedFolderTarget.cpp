#include "net/SharedFolderTarget.h"

#include "settings/ConfigSet.h"

#include <QCoreApplication>
#include <QFileInfo>

const char* const MountedFolderTarget::rootKey = "sharedFolderRoot";

SharedFolderTarget::~SharedFolderTarget() = default;

void MountedFolderTarget::connectShare(const QString& address, const QString&, const QString&, Connected done)
{
    const QString pattern = ConfigSet::getInstance()->getGlobalConfParaS(QLatin1String(rootKey)).trimmed();
    if (pattern.isEmpty()) {
        done(false, QString(), QCoreApplication::translate("SmabaSharedFolder", "No shared folder is set for this printer."));
        return;
    }
    const QString root = pattern.contains(QLatin1String("%1")) ? pattern.arg(address) : pattern;
    if (!QFileInfo(root).isDir()) {
        done(false, QString(), QCoreApplication::translate("SmabaSharedFolder", "The printer's shared folder is not reachable."));
        return;
    }
    done(true, root, QString());
}

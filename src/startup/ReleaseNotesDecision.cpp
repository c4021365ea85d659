#include "startup/ReleaseNotesDecision.h"

#include "net/CheckUpdate.h"
#include "platform/PcInfo.h"
#include "settings/ConfigSet.h"

ReleaseNotesDecision::ReleaseNotesDecision(PcInfo* machine, CheckUpdate* update, ConfigSet* store, QObject* parent)
    : QObject(parent), machine_(machine), update_(update), store_(store)
{
    connect(machine_, &PcInfo::softMainQmlloadedFlag_Notify, this, &ReleaseNotesDecision::decide,
            Qt::DirectConnection);
}

void ReleaseNotesDecision::decide()
{
    if (!machine_->getSoftMainQmlloadedFlag())
        return;
    if (update_->getIsNewRealease() && update_->getCheckAtBoot()) {
        update_->setUiVisible(true);
        return;
    }
    const QString running = QString::fromLatin1(runningVersion);
    const QString key = QStringLiteral("lastVersion");
    if (store_->getGlobalConfParaS(key, QString()) == running) {
        update_->setUiVisible(false);
        return;
    }
    update_->setUiVisible(true);
    store_->setGlobalConfParaS(key, running);
}

void ReleaseNotesDecision::toggleUpdateDialog()
{
    update_->setUiVisible(!update_->getUiVisible());
}

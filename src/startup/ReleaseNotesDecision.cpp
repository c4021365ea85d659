#include "startup/ReleaseNotesDecision.h"

#include "net/CheckUpdate.h"
#include "net/WebServiceSettings.h"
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
    // Unasked, the dialog opens only with something from the services or
    // notes to show; with the services off it waits for the user.
    if (!WebServiceSettings::enabled())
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
    update_->setUiVisible(!update_->getReleaseNote().trimmed().isEmpty());
    store_->setGlobalConfParaS(key, running);
}

void ReleaseNotesDecision::toggleUpdateDialog()
{
    const bool show = !update_->getUiVisible();
    // Opened with nothing to show yet, it asks the service, whose answer
    // (or why there is none) fills it.
    if (show && update_->getCurrVersionInfo().isEmpty() && update_->getReleaseNote().trimmed().isEmpty())
        update_->doOperation(QString(), QString());
    update_->setUiVisible(show);
}

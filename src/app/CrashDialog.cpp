#include "app/CrashDialog.h"

#include "app/AppLog.h"

#include <cstdlib>

CrashDialog* CrashDialog::getInstance()
{
    static CrashDialog* instance = new CrashDialog();
    return instance;
}

void CrashDialog::show(const QString& text, int newKind)
{
    crashInfo = text;
    kind = newKind;
    crashVisible = true;
    qCWarning(appLog) << QString("!!!!!!!!Crash show:%1").arg(text);
    emit crashInfoSig();
    emit crashVisibleSig();
}

void CrashDialog::setCrashVisible(bool visible)
{
    crashVisible = visible;
    emit crashVisibleSig();
}

void CrashDialog::doAction()
{
    if (kind == 1)
        std::abort();
}

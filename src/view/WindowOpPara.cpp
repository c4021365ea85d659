#include "view/WindowOpPara.h"

#include "settings/MessagePort.h"
#include "core/ModelPanelPort.h"
#include "core/ModelSet.h"
#include "settings/CommandRecorderPort.h"
#include "tools/ToolsProxy.h"
#include "settings/MachineConfigImport.h"

#include <QStringList>

#include <cmath>

WindowOpPara* WindowOpPara::getInstance()
{
    static WindowOpPara* instance = new WindowOpPara();
    return instance;
}

WindowOpPara::WindowOpPara()
{
    infoTimer.setSingleShot(true);
    connect(&infoTimer, &QTimer::timeout, this, &WindowOpPara::infoDispear);
}

void WindowOpPara::setProgressValue(float value)
{
    if (value > 1.0f)
        value /= 100.0f;
    if (value != 0.0f && std::fabs(value - progressVal) < 0.01f)
        return;
    progressVal = value;
    emit progressVal_Notify();
}

void WindowOpPara::setProgressText(QString text)
{
    if (text.startsWith(QLatin1String("@@:"))) {
        const QStringList parts = text.split(':');
        if (parts.size() == 3 && parts[1] == QLatin1String("delay"))
            infoTimer.start(parts[2].toInt());
        return;
    }
    progressText = text;
    emit progressText_Notify();
    infoTimer.stop();
}

void WindowOpPara::infoDispear()
{
    progressVal = 0.0f;
    emit progressVal_Notify();
    setProgressText(QString());
    infoTimer.stop();
}


void WindowOpPara::setDisappearProgressText(QString text, int ms)
{
    setProgressText(text);
    infoTimer.start(ms);
}

void WindowOpPara::importMachineConfig(QString path, const QHash<QString, int>* keyFilter, QString mode)
{
    const MachineConfigImport::Result result = MachineConfigImport::run(path, keyFilter, mode);
    if (result == MachineConfigImport::NoPrinter)
        return;
    if (result == MachineConfigImport::TypeMismatch) {
        const QString text = tr("Printer type does not match and only the corresponding option parameters are imported.");
        if (mode == "show_on_progress")
            setDisappearProgressText(text, 3000);
        else
            MessagePort::instance()->showInfo(tr("Info"), text, nullptr, nullptr);
    } else if (mode != "add_new_profile") {
        setDisappearProgressText(tr("Successful merge configuration!"), 3000);
    }
}

void WindowOpPara::setCurrentModel(bool selected, Model* model)
{
    if (selected && model) {
        currentModel = model;
        CommandRecorderPort::instance()->record(QStringLiteral("@selectModel"),
                                                QString::number(ModelSet::getInstance()->indexOf(model)), true);
    }
    ModelPanelPort::instance()->updateCurrentModel(model);
}

bool WindowOpPara::execCMD(QString cmd)
{
    const QStringList parts = cmd.split(':');
    if (parts.size() == 3 && parts[0] == QLatin1String("@CMD") && parts[1] == QLatin1String("AUTOSCALE"))
        ToolsProxy::getInstance()->doOperation(QStringLiteral("autoScale"), QString(), parts[2], true);
    setProgressText(QString());
    return false;
}

#include "io/MyFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>

#include "core/CommonUtils.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineListModel.h"
#include "view/WindowOpPara.h"

namespace {

const char* const kConfigFilter = "Config files (*.cfg)";

} // namespace

MyFileDialog* MyFileDialog::getInstance()
{
    static MyFileDialog* instance = new MyFileDialog();
    return instance;
}

QString MyFileDialog::cleanName_(QString text)
{
    return text.replace(' ', '_').replace('*', '#');
}

QString MyFileDialog::chooseSaveFile_(const QString& title, const QString& start, const QString& filter)
{
    QFileDialog dialog(nullptr, title, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setViewMode(QFileDialog::Detail);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    QString path = dialog.selectedFiles().first();
    while (path.endsWith(' '))
        path.chop(1);
    return path;
}

QStringList MyFileDialog::chooseOpenFiles_(const QString& title, const QString& filter)
{
    QFileDialog dialog(nullptr, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setViewMode(QFileDialog::Detail);
    if (dialog.exec() != QDialog::Accepted)
        return QStringList();
    return dialog.selectedFiles();
}

bool MyFileDialog::exportProfiles(const QString& path, bool onlyCurrentProfile)
{
    const Configuration* machine = ConfigSet::getInstance()->currentMachineConf;
    if (!machine)
        return false;
    if (!machine->save(path, true, &CurrentMachinePara::getInstance()->profileParaKeys, onlyCurrentProfile))
        return false;
    WindowOpPara::getInstance()->setProgressText(writeSuccessText(QFileInfo(path).absolutePath()));
    return true;
}

bool MyFileDialog::show(QString type)
{
    const QString machine = MachineListModel::getInstance()->getCurrentMachineName();
    if (type == "export_single_profile_cfg" || type == "export_all_profile_cfg") {
        const bool single = type == "export_single_profile_cfg";
        const QString suffix = single ? "_" + CurrentMachinePara::getInstance()->currProfile : QString("_all");
        const QString path = chooseSaveFile_(tr("Export Configuration"),
                                             QString("_%1_profile.cfg").arg(cleanName_(machine + suffix)),
                                             kConfigFilter);
        if (path.isEmpty())
            return false;
        exportProfiles(path, single);
        return true;
    }
    if (type == "import_machine_cfg" || type == "import_all_cfg") {
        const bool profiles = type == "import_machine_cfg";
        QStringList paths = chooseOpenFiles_(tr("Import Configuration"), kConfigFilter);
        if (paths.isEmpty())
            return false;
        if (!profiles)
            paths = paths.mid(0, 1);
        for (const QString& path : qAsConst(paths)) {
            WindowOpPara::getInstance()->importMachineConfig(
                path, profiles ? &CurrentMachinePara::getInstance()->profileParaKeys : nullptr,
                profiles ? QStringLiteral("add_new_profile") : QString());
        }
        return true;
    }
    return false;
}

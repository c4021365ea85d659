#include "plugin/PluginsModel.h"

#include "io/MyFileDialog.h"
#include "plugin/PluginBase.h"
#include "plugin/PluginLog.h"
#include "plugin/PluginManager.h"
#include "plugin/PluginSlicerDeal.h"
#include "scene/WindowOpHub.h"
#include "settings/MessagePort.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

const char* const kTextProperties[] = {"Name",     "PluginPath",  "ExecPath",    "Author",
                                       "Email",    "Detail",      "TypeStr",     "InputSuffix",
                                       "OutputSuffix", "Description", nullptr, "RequireVersion",
                                       "BindingDevice"};

QString propertyText(PluginBase* plugin, const char* name)
{
    const QVariant v = plugin->property(name);
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(',');
    return v.canConvert<QString>() ? v.toString() : QString();
}

} // namespace

PluginsModel* PluginsModel::getInstance()
{
    static PluginsModel* instance = new PluginsModel();
    return instance;
}

PluginsModel::PluginsModel()
{
    PluginManager* manager = PluginManager::getInstance().data();
    for (PluginBase* p : manager->pluginMap())
        insertPluginSlot(p);
    connect(manager, &PluginManager::applyPluginNotifyOutSideSig, this, &PluginsModel::insertPluginSlot);
    connect(manager, &PluginManager::removePluginSig, this, &PluginsModel::removePluginSlot);
    connect(manager, &PluginManager::useNewPluginSig, this, [this](PluginBase* p) { newlyImported = p; });
    registerDialogKinds_();
}

void PluginsModel::registerDialogKinds_()
{
    MyFileDialog* dialogs = MyFileDialog::getInstance();
    dialogs->setKindAction(QStringLiteral("import_plugin"), [](const QStringList& paths) {
        if (paths.isEmpty())
            return;
        const QString path = paths.first();
        // A plug-in may bring a program that runs on every save or open of
        // its formats: only with the user's yes.
        MessagePort::instance()->showYesNo(
            PluginsModel::tr("Install Plugin"),
            PluginsModel::tr("Install the plugin package %1? A converter program it brings runs on this computer "
                             "whenever a file of its formats is saved or opened.")
                .arg(QFileInfo(path).fileName()),
            [path](void*) { PluginManager::getInstance()->loadPlugin(path, ExecutablePlugin::ProgressCallback()); },
            nullptr, nullptr);
    });
    dialogs->setKindAction(QStringLiteral("build_plugin"), [](const QStringList& paths) {
        if (paths.isEmpty())
            return;
        const QString folder = paths.first();
        qCDebug(pluginLog) << "build_plugin:" << folder;
        if (!QFileInfo(folder + QStringLiteral("/plugin.json")).isFile()) {
            MessagePort::instance()->showNoPluginInFolder();
            return;
        }
        PluginManager* manager = PluginManager::getInstance().data();
        if (manager->buildPackage(folder))
            WindowOpHub::getInstance()->setProgressText(
                PluginsModel::tr("Write successfully,<a href=\"%1\" style='color:\"#4eaeee\"'>open the folder</a>")
                    .arg(folder + QStringLiteral(".VXplugin")));
        manager->setPluginUiVisible(false);
    });
}

int PluginsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

QVariant PluginsModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= rows.size() || role < NameRole || role > IsVersionSatisfiedRole)
        return QVariant();
    const PluginRow& row = rows.at(index.row());
    if (role == BuiltinPluginRole)
        return row.builtinPlugin;
    if (role == IsVersionSatisfiedRole)
        return row.isVersionSatisfied;
    return row.texts.value(role - NameRole);
}

QHash<int, QByteArray> PluginsModel::roleNames() const
{
    return {{NameRole, "name"},
            {DirPathRole, "dirPath"},
            {ExecPathRole, "execPath"},
            {AuthorRole, "author"},
            {EmailRole, "email"},
            {DetailRole, "detail"},
            {TypeRole, "type"},
            {InputSuffixRole, "inputSuffix"},
            {OutputSuffixRole, "outputSuffix"},
            {DescriptionRole, "description"},
            {BuiltinPluginRole, "builtinPlugin"},
            {RequiredVersionRole, "requiredVersion"},
            {BindingDeviceRole, "bindingDevice"},
            {IsVersionSatisfiedRole, "isVersionSatisfied"}};
}

void PluginsModel::setTitleTips(const QString& text)
{
    titleTips = text;
    emit titleTipsNotify();
}

PluginsModel::PluginRow PluginsModel::rowFor_(PluginBase* plugin)
{
    PluginRow row;
    row.plugin = plugin;
    for (const char* name : kTextProperties)
        row.texts << (name ? propertyText(plugin, name) : QString());
    row.builtinPlugin = plugin->isBuiltIn();
    row.isVersionSatisfied = plugin->versionOk();
    return row;
}

void PluginsModel::insertPluginSlot(PluginBase* plugin)
{
    if (!plugin)
        return;
    beginInsertRows(QModelIndex(), rows.size(), rows.size());
    rows.append(rowFor_(plugin));
    endInsertRows();
    if (plugin == newlyImported)
        setTitleTips(tr("The  plugin has been successfully imported!"));
}

void PluginsModel::removePluginSlot(QString uuid)
{
    if (!QCoreApplication::instance())
        return;
    for (int i = 0; i < rows.size(); ++i) {
        const PluginRow& row = rows.at(i);
        const QString key = row.plugin ? row.plugin->uuid : row.uuid;
        if (key == uuid) {
            beginRemoveRows(QModelIndex(), i, i);
            rows.removeAt(i);
            endRemoveRows();
            return;
        }
    }
}

void PluginsModel::deletePlugin(int row)
{
    if (row < 0 || row >= rows.size())
        return;
    if (PluginSlicerDeal::isConverting()) {
        MessagePort::instance()->showError(tr("Prompt"),
                                           tr("A file is being converted by a plugin. Try again when it is done."));
        return;
    }
    PluginBase* plugin = rows.at(row).plugin;
    beginRemoveRows(QModelIndex(), row, row);
    rows.removeAt(row);
    endRemoveRows();
    if (plugin)
        PluginManager::getInstance()->removePlugin(plugin, true);
}

void PluginsModel::clear()
{
    beginResetModel();
    rows.clear();
    endResetModel();
}

bool PluginsModel::isPluginValid(int index) const
{
    return index >= 0 && index < rows.size() && rows.at(index).isVersionSatisfied;
}

/*
 * Keeps the known printer models in a flat list, rows, and derives from it a two-level tree of
 * vendors and their models for the views. The built-in catalogue is loaded on first use and again
 * on factorySettingPrevSig; the plug-in slots then replace or remove rows by machine type. Changes
 * to rows reach the tree through rebuildTree, which also sorts, so a row number holds only until
 * the next rebuild. Selecting a row, and then a profile, takes the profile names and layer height
 * from the factory configuration in ConfigSet.
 */
#include "settings/VendorListModel.h"

#include "settings/MachineParameterText.h"

#include <QCoreApplication>
#include <algorithm>

#include "settings/ConfigSet.h"

namespace {

// Answer of machineImageUrl for a machine type that no row has.
const char* const kUnknownPicture = "qrc:/images/normalMachine.png";

// One catalogue entry as plain literals, turned into a full row by loadBuiltInMachines. With a
// null picture, the name "Model 7" leads to "qrc:/images/add0Model 7.png"; a given picture is used
// as the file name unchanged, which lets several models share one image.
struct BuiltInModel
{
    const char* vendor;
    const char* name;
    const char* picture; // null: "add0" followed by the name
};

// The built-in catalogue; every name is also the model's machine type.
const BuiltInModel kBuiltIn[] = {
    {"CREALITY", "CREALITY LD-002H", nullptr},
    {"CREALITY", "CREALITY LD-002R", nullptr},
    {"CREALITY", "CREALITY LD-006", nullptr},
    {"CREALITY", "ZIDUV-LITE", nullptr},
    {"CREALITY", "ZIDUV-MAGE", nullptr},
    {"CREALITY", "ZIDUV-MAGE PRO", nullptr},
    {"CREALITY", "ZIDUV-ONE", nullptr},
    {"CREALITY", "ZIDUV-ONE PLUS", nullptr},
    {"CREALITY", "ZIDUV-ONE PRO", nullptr},
    {"CREALITY", "ZIDUV-RAY", nullptr},
    {"ELEGOO", "ELEGOO JUPITER", nullptr},
    {"ELEGOO", "ELEGOO MARS", nullptr},
    {"ELEGOO", "ELEGOO MARS 2", nullptr},
    {"ELEGOO", "ELEGOO MARS 2 PRO", nullptr},
    {"ELEGOO", "ELEGOO MARS 3", nullptr},
    {"ELEGOO", "ELEGOO MARS 3 PRO", nullptr},
    {"ELEGOO", "ELEGOO MARS 4", nullptr},
    {"ELEGOO", "ELEGOO MARS 4 DLP", "add0ELEGOO MARS 4.jpg"},
    {"ELEGOO", "ELEGOO MARS 4 MAX", nullptr},
    {"ELEGOO", "ELEGOO Mars 4 Ultra", nullptr},
    {"ELEGOO", "ELEGOO MARS C", nullptr},
    {"ELEGOO", "ELEGOO MARS PRO", nullptr},
    {"ELEGOO", "ELEGOO SATURN", nullptr},
    {"ELEGOO", "ELEGOO SATURN 2", nullptr},
    {"ELEGOO", "ELEGOO SATURN 3", nullptr},
    {"ELEGOO", "ELEGOO Saturn 3 Ultra", nullptr},
    {"ELEGOO", "ELEGOO SATURN 8K", nullptr},
    {"ELEGOO", "ELEGOO SATURN S", nullptr},
    {"EMAKE3D", "Galaxy 1", nullptr},
    {"EPAX", "EPAX DX1 PRO", nullptr},
    {"EPAX", "EPAX DX10 PRO 5K", nullptr},
    {"EPAX", "EPAX DX10 PRO 8K/8KW", nullptr},
    {"EPAX", "EPAX E10 4K", "EPAX_E10_4K.png"},
    {"EPAX", "EPAX E10 5K", nullptr},
    {"EPAX", "EPAX E10 8K", "EPAX_E10_4K.png"},
    {"EPAX", "EPAX E6", nullptr},
    {"EPAX", "EPAX X1", nullptr},
    {"EPAX", "EPAX X1-4K", nullptr},
    {"EPAX", "EPAX X1-4KS", nullptr},
    {"EPAX", "EPAX X10 2K Color", nullptr},
    {"EPAX", "EPAX X10 4K", "add0EPAX X10 4Kmono.png"},
    {"EPAX", "EPAX X10 5K", nullptr},
    {"EPAX", "EPAX X10 8K/8KW", "add0EPAX X10 4Kmono.png"},
    {"EPAX", "EPAX X133 4K", "add0EPAX X133 4Kmono.png"},
    {"EPAX", "EPAX X133 6K", "add0EPAX X133 4Kmono.png"},
    {"EPAX", "EPAX X156 4K Color", nullptr},
    {"EPAX", "EPAX X1K", nullptr},
    {"Flashforge", "Flashforge Explorer Max", nullptr},
    {"Flashforge", "Flashforge Foto 6.0", nullptr},
    {"Flashforge", "Flashforge Foto 8.9", nullptr},
    {"HITRY", "HITRY Rocket 1", "add0HITRY_Rocket_1.png"},
    {"HITRY", "HITRY Rocket 1 Pro", "add0HITRY_Rocket_1.png"},
    {"Kestrano", "Kestrano Lumora", nullptr},
    {"Kestrano", "Kestrano Lumora Brenna", nullptr},
    {"Kestrano", "Kestrano Lumora Brenna Quill", nullptr},
    {"Kestrano", "Kestrano Lumora Brenna Tarvik", nullptr},
    {"Kestrano", "Kestrano Lumora Nulvar", nullptr},
    {"Kestrano", "Kestrano Lumora Oska", nullptr},
    {"Kestrano", "Kestrano Lumora Tarvik", nullptr},
    {"Longer 3D", "Longer 3D Orange10", nullptr},
    {"Longer 3D", "Longer 3D Orange30", nullptr},
    {"Longer 3D", "Longer 3D Orange4K", nullptr},
    {"LYNcase", "LYN cast LY-01", nullptr},
    {"Magforms", "Magforms P13", nullptr},
    {"NOVA3D", "NOVA3D Bene6", nullptr},
    {"NOVA3D", "NOVA3D Whale2", nullptr},
    {"NOVA3D", "NOVA3D Whale2 Pro", nullptr},
    {"NOVA3D", "NOVA3D Whale3 Pro", nullptr},
    {"Peopoly", "Peopoly Phenom", nullptr},
    {"Peopoly", "Peopoly Phenom L", nullptr},
    {"Peopoly", "Peopoly Phenom Noir", nullptr},
    {"Peopoly", "Peopoly Phenom Prime", nullptr},
    {"Peopoly", "Peopoly Phenom XXL", nullptr},
    {"Phrozen", "Phrozen Shuffle", nullptr},
    {"Phrozen", "Phrozen Shuffle 4K", nullptr},
    {"Phrozen", "Phrozen Shuffle Lite", nullptr},
    {"Phrozen", "Phrozen Shuffle XL", nullptr},
    {"Phrozen", "Phrozen Shuffle XL Lite", nullptr},
    {"Phrozen", "Phrozen Sonic", nullptr},
    {"Phrozen", "Phrozen Sonic 4K", nullptr},
    {"Phrozen", "Phrozen Sonic Mega 8K", nullptr},
    {"Phrozen", "Phrozen Sonic Mighty 4K", nullptr},
    {"Phrozen", "Phrozen Sonic Mighty 8K", nullptr},
    {"Phrozen", "Phrozen Sonic Mini", nullptr},
    {"Phrozen", "Phrozen Sonic Mini 4K", nullptr},
    {"Phrozen", "Phrozen Sonic Mini 8K", nullptr},
    {"Phrozen", "Phrozen Sonic Mini 8K S", nullptr},
    {"Phrozen", "Phrozen Sonic XL 4K", nullptr},
    {"Phrozen", "Phrozen Transform", nullptr},
    {"QIDI", "QIDI 6.08 mono", nullptr},
    {"QIDI", "QIDI i-box mono", nullptr},
    {"QIDI", "QIDI S-box", nullptr},
    {"QIDI", "QIDI Shadow5.5s", nullptr},
    {"QIDI", "QIDI Shadow6.0 Pro", nullptr},
    {"SparkMaker", "SparkMaker FHD", nullptr},
    {"SparkMaker", "SparkMaker Original", nullptr},
    {"UniFormation", "UniFormation GKtwo", nullptr},
    {"Voxelab", "Voxelab Ceres 8.9", nullptr},
    {"Voxelab", "Voxelab Polaris 5.5", nullptr},
    {"Voxelab", "Voxelab Proxima 6", nullptr},
    {"WanHao", "WanHao CGR MINI MONO", nullptr},
    {"WanHao", "WanHao CGR MONO", nullptr},
    {"WanHao", "WanHao D7", nullptr},
    {"WanHao", "WanHao D8", nullptr},
    {"Zortrax", "Zortrax Inkspire", nullptr},
    {"Others", "Default", "add0.png"},
};

} // namespace

VendorListModel* VendorListModel::getInstance()
{
    static VendorListModel* instance = nullptr;
    if (!instance) {
        // The pointer is set before the catalogue loads, so a call to getInstance from within the
        // loading gets this object instead of making a second one.
        instance = new VendorListModel();
        instance->loadBuiltInMachines();
        connect(ConfigSet::getInstance(), &ConfigSet::factorySettingPrevSig, instance,
                &VendorListModel::loadBuiltInMachines);
    }
    return instance;
}

VendorListModel::VendorListModel()
{
    // Registration lets the plug-in machine list travel as an argument of queued signals.
    qRegisterMetaType<QVector<VendorListModel::PluginMachine>>();
}

QVariant VendorListModel::data(const QModelIndex& index, int role) const
{
    return nodeText(index, role);
}

QHash<int, QByteArray> VendorListModel::roleNames() const
{
    return {{NameRole, "name"}};
}

QStringList VendorListModel::getUrls() const
{
    QStringList urls;
    for (const VendorMachineItem& row : rows)
        urls.append(row.url);
    return urls;
}

// Gives row numbers, not items, in ascending order. Models without a factory configuration are
// left out: if only rows 0 and 3 have one, the result is 0 and 3. The numbers can be passed to
// name(), type(), url() and setCurrSelectIndex() until the next rebuild.
QVariantList VendorListModel::getOfferedRows() const
{
    const ConfigSet* store = ConfigSet::getInstance();
    QVariantList offered;
    for (int i = 0; i < rows.size(); ++i)
        if (store->findMachineConfByType(rows.at(i).machineType))
            offered.append(i);
    return offered;
}

// Changes only the value held here. The factory configuration is not written, so selecting a row
// that has one replaces the value again.
void VendorListModel::setLayerHeight(float value)
{
    layerHeight = value;
    emit layerHeight_Notify();
}

QString VendorListModel::name(int row) const
{
    return isValidRow_(row) ? rows.at(row).name : QStringLiteral("Invalid");
}

QString VendorListModel::type(int row) const
{
    return isValidRow_(row) ? rows.at(row).machineType : QStringLiteral("Invalid");
}

QString VendorListModel::url(int row) const
{
    return isValidRow_(row) ? rows.at(row).url : QStringLiteral("Invalid");
}

// Makes a row the current one and loads its factory profiles and layer height. A row out of range
// changes nothing.
void VendorListModel::setCurrSelectIndex(int row)
{
    if (!isValidRow_(row))
        return;
    currSelectIndex = row;
    const Configuration* factory = ConfigSet::getInstance()->findMachineConfByType(rows.at(row).machineType);
    if (!factory)
        return;
    // The list is announced once while empty and again when filled, so bound views drop the old
    // names before the new ones arrive.
    selectedMachineProfileModel.clear();
    emit selectedMachineProfileModel_Notify();
    for (const QString& profile : factory->profileNames)
        selectedMachineProfileModel.append(profile);
    // A configuration without profiles still offers one entry, so index 0 can be chosen after each
    // successful load.
    if (selectedMachineProfileModel.isEmpty())
        selectedMachineProfileModel.append("Profile");
    selectedMachineProfile = factory->values.value("currProfile", "Profile");
    layerHeight = MachineParameterText::readFloat("layerHeight", factory->values.value("layerHeight"), factory->filePath);
    emit layerHeight_Notify();
    emit selectedMachineProfileModel_Notify();
}

// Chooses a profile of the selected row and takes over its layer height. The index must lie within
// the loaded profile list and a valid row must be selected, otherwise nothing changes.
void VendorListModel::setCurrProfileIndex(int index)
{
    if (index < 0 || index >= selectedMachineProfileModel.size() || !isValidRow_(currSelectIndex))
        return;
    const QString profile = selectedMachineProfileModel.at(index);
    const Configuration* factory =
        ConfigSet::getInstance()->findMachineConfByType(rows.at(currSelectIndex).machineType);
    if (factory) {
        // Profile values sit beside the printer's own under a marked key: for the profile "Fast"
        // it is "@@Fast@@layerHeight".
        const QString ownKey = QString("@@%1@@layerHeight").arg(profile);
        const float own = MachineParameterText::readFloat(ownKey, factory->values.value(ownKey), factory->filePath);
        const float base = MachineParameterText::readFloat("layerHeight", factory->values.value("layerHeight"),
                                                           factory->filePath);
        // Only a positive profile value counts. With a base of 0.05, an own value of 0.03 gives
        // 0.03, while an own value of 0 gives 0.05.
        layerHeight = own > 0 ? own : base;
        emit layerHeight_Notify();
    }
    currProfileIndex = index;
    emit currProfileIndex_Notify();
}

// Maps a tree index to a row by the node's text, since tree positions and row numbers differ: the
// second model under a vendor that ten rows precede is row 11. Vendor headings and invalid indexes
// give -1. If two rows share a name, the first one is returned.
int VendorListModel::getIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    const TreeItem* node = itemAt(index);
    const QString text = node->values.isEmpty() ? QString() : node->values.first().toString();
    for (int i = 0; i < rows.size(); ++i) {
        // Tested before the name, so that a vendor heading ends the search at the first row of
        // that vendor.
        if (rows.at(i).vendor == text)
            return -1;
        if (rows.at(i).name == text)
            return i;
    }
    return -1;
}

// True only for a node whose text is the vendor of the first row; the headings of the vendors
// after it give false.
bool VendorListModel::isHead(const QModelIndex& index) const
{
    if (!index.isValid() || rows.isEmpty())
        return false;
    const TreeItem* node = itemAt(index);
    return !node->values.isEmpty() && node->values.first().toString() == rows.first().vendor;
}

QString VendorListModel::machineImageUrl(const QString& machineType) const
{
    for (const VendorMachineItem& row : rows) {
        // Letter case is ignored, as in the other lookups by machine type.
        if (row.machineType.compare(machineType, Qt::CaseInsensitive) == 0)
            return row.url;
    }
    return kUnknownPicture;
}

// Extends the flat list only. The tree shows the new row after rebuildTree, so several rows can be
// added before one rebuild.
void VendorListModel::addMachine(const QString& vendor, const QString& name, const QString& machineType,
                                 const QString& url, bool fromPlugin)
{
    rows.append(VendorMachineItem{name, machineType, url, vendor, fromPlugin});
}

void VendorListModel::appendMachine(const VendorMachineItem& item)
{
    rows.append(item);
}

bool VendorListModel::removePluginMachines()
{
    // Runs backwards because removeAt shifts the later rows down; going forwards would skip the
    // row after each removed one.
    for (int i = rows.size() - 1; i >= 0; --i) {
        if (rows.at(i).fromPlugin)
            rows.removeAt(i);
    }
    return false;
}

// Orders by vendor and then by name, both without regard to case. Rows that differ in neither
// compare equal and may end up in either order, since std::sort is not stable.
bool VendorListModel::machineItemLessThan(const VendorMachineItem& a, const VendorMachineItem& b)
{
    const QString vendorA = a.vendor.toLower();
    const QString vendorB = b.vendor.toLower();
    if (vendorA != vendorB)
        return vendorA < vendorB;
    return a.name.toLower() < b.name.toLower();
}

// Sorts the rows and builds the vendor tree anew from them. Row numbers and tree indexes taken
// before the call no longer hold.
void VendorListModel::rebuildTree()
{
    std::sort(rows.begin(), rows.end(), machineItemLessThan);
    for (int i = 0; i < rows.size(); ++i) {
        // The "Default" type goes to the very end, whatever its vendor sorts as. The loop stops
        // right after the move, because the list has just changed under its index.
        if (rows.at(i).machineType.compare("Default", Qt::CaseInsensitive) == 0) {
            rows.append(rows.takeAt(i));
            break;
        }
    }
    // Views drop their indexes before the nodes go.
    const bool announce = QCoreApplication::instance() != nullptr;
    // Without an application object the tree is still built, but no reset or signal is sent.
    if (announce)
        beginResetModel();
    if (!root)
        root = new TreeItem();
    // The root node itself is kept and filled again; only what hangs below it is replaced.
    freeTreeItem(root);
    for (const VendorMachineItem& row : qAsConst(rows)) {
        TreeItem* vendorNode = nullptr;
        // All vendor nodes are searched, not just the last one, because the "Default" row moved to
        // the end may belong to a vendor that already has a node. The comparison is exact, so two
        // spellings of a vendor that differ in case get separate nodes.
        for (TreeItem* child : qAsConst(root->children)) {
            if (!child->values.isEmpty() && child->values.first().toString() == row.vendor) {
                vendorNode = child;
                break;
            }
        }
        if (!vendorNode) {
            appendTreeItem(root, row.vendor, QString(), QString(), QString());
            vendorNode = root->children.last();
        }
        appendTreeItem(vendorNode, row.name, QString(), QString(), QString());
    }
    if (announce) {
        endResetModel();
        emit urls_Notify();
    }
}

// Makes the views read everything again without sorting or rebuilding, so row numbers stay as they
// are.
void VendorListModel::refreshView()
{
    beginResetModel();
    endResetModel();
    emit urls_Notify();
}

// Starts again from the catalogue alone: rows added by plug-ins are dropped too and come back only
// when they are added anew. Each model's name serves as its machine type as well.
void VendorListModel::loadBuiltInMachines()
{
    rows.clear();
    for (const BuiltInModel& model : kBuiltIn) {
        const QString name = QString::fromUtf8(model.name);
        const QString picture = model.picture ? QString::fromUtf8(model.picture) : "add0" + name + ".png";
        addMachine(QString::fromUtf8(model.vendor), name, name, "qrc:/images/" + picture, false);
    }
    rebuildTree();
    // Comes after the rebuild, because the sort decides which model is row 0.
    setCurrSelectIndex(0);
}

// Removes every row of the type, built-in or from a plug-in, ignoring case. The tree is left
// alone, so callers rebuild it once after their last removal.
void VendorListModel::removeType_(const QString& machineType)
{
    for (int i = rows.size() - 1; i >= 0; --i) {
        if (rows.at(i).machineType.compare(machineType, Qt::CaseInsensitive) == 0)
            rows.removeAt(i);
    }
}

// Adds the given machines, each replacing all rows of the same type, even built-in ones. If the
// list names a type twice, the later entry wins.
bool VendorListModel::updateVenderSlot(QVector<VendorListModel::PluginMachine> machinelist)
{
    for (const PluginMachine& machine : machinelist) {
        // The tuple starts with the vendor, while the row starts with name, type and picture and
        // has the vendor fourth, hence the order 1, 2, 3, 0, 4.
        const VendorMachineItem item{std::get<1>(machine), std::get<2>(machine), std::get<3>(machine),
                                     std::get<0>(machine), std::get<4>(machine)};
        removeType_(item.machineType);
        rows.append(item);
    }
    rebuildTree();
    return true;
}

// Goes by type alone and does not look at fromPlugin, so a built-in row of that type goes as well.
// Types that no row has are passed over.
bool VendorListModel::deleteMahcinesSlot(QVector<QString> machinelist)
{
    for (const QString& machineType : machinelist)
        removeType_(machineType);
    rebuildTree();
    return true;
}

// Finds the vendor for the first key that matches a row. The order of the keys decides, not that
// of the rows: if the first key matches row 8 and the second row 2, the vendor of row 8 is given.
// Without a match producer keeps the value it came with, so the caller should set it beforehand.
void VendorListModel::getPluginProducerSlot(QStringList keyStrList, QString& producer)
{
    for (const QString& key : keyStrList) {
        for (const VendorMachineItem& row : qAsConst(rows)) {
            if (row.machineType.compare(key, Qt::CaseInsensitive) == 0) {
                producer = row.vendor;
                return;
            }
        }
    }
}

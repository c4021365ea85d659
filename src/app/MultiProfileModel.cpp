/*
 * Keeps the rules that assign print profiles to height bands, models or area ranges, one rule per
 * row, and shows them to QML. The mode picks which kind applies and under which key of the machine
 * settings the rows are stored as text. Edits change just the rows in memory until saveParameter
 * writes them; while the feature is enabled, a change of mode or machine replaces the rows with
 * the stored ones. Height and colour of the rows are also copied to bands_ under a mutex, so
 * heightBands can be read without touching the rows.
 */
#include "app/MultiProfileModel.h"

#include "slicer/MultiProfileWalk.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/MachineParameterText.h"
#include "view/WindowOpPara.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <cctype>
#include <cstring>

namespace {

// Uses Qt's default format with up to six significant digits, so a float 0.1 widened to double
// still reads "0.1". Stored heights and areas are rounded the same way.
QString number(double v)
{
    return QStringLiteral("%1").arg(v);
}

QString percent(double v)
{
    return QStringLiteral("%1").arg(v, 0, 'f', 2);
}

// A profile or model name inside the stored rule text: the characters that
// separate fields (",", ";", and "@" of the "@&" name separator) and the
// escape mark itself are written as "%" and two hexadecimal digits, so that
// every name reads back as it was. Texts stored before never hold these
// sequences and read unchanged.
const char* const kEscapedCharacters = "%,;@";

QString escapeName(const QString& name)
{
    QString out;
    out.reserve(name.size());
    // "A,50%" becomes "A%2C50%25". Character 0 is excluded because strchr would find it as the end
    // of the list; the limit of 128 keeps the cast to char from turning another character into a
    // listed one.
    for (const QChar c : name) {
        if (c.unicode() > 0 && c.unicode() < 128 && std::strchr(kEscapedCharacters, char(c.unicode())))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

QString unescapeName(const QString& text)
{
    // The range check comes first because isxdigit is undefined for values outside unsigned char.
    const auto hexDigit = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size() && hexDigit(text.at(i + 1)) &&
            hexDigit(text.at(i + 2))) {
            const int code = text.mid(i + 1, 2).toInt(nullptr, 16);
            // Just the four escaped characters are decoded, so "%41" in an older text stays as
            // written. The decoded character is not scanned again: "%252C" gives "%2C", not a
            // comma.
            if (code > 0 && std::strchr(kEscapedCharacters, char(code))) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += text.at(i);
    }
    return out;
}

QStringList unescapeNames(const QStringList& names)
{
    QStringList out;
    for (const QString& name : names)
        out.append(unescapeName(name));
    return out;
}

QStringList escapeNames(const QStringList& names)
{
    QStringList out;
    for (const QString& name : names)
        out.append(escapeName(name));
    return out;
}

} // namespace

MultiProfileModel* MultiProfileModel::getInstance()
{
    static MultiProfileModel* instance = new MultiProfileModel;
    return instance;
}

// Connects to the machine change and then runs the same slot once, so the first load and later
// ones take one path.
MultiProfileModel::MultiProfileModel()
{
    for (const char* name : {"#008acc", "#ccaaff", "#7ed3ff", "#ff88a5", "#aaaa00", "#00ff00", "#00007f", "#aa007f",
                             "#00557f", "#00aa7f", "#0000ff", "#aa00ff", "#550000", "#ff0000", "#555500", "#ff5500",
                             "#55aa00"})
        palette.append(QColor(name));
    connect(ConfigSet::getInstance(), &ConfigSet::changeMachineSig, this, &MultiProfileModel::changeMachineSlot);
    changeMachineSlot();
}

MultiProfileModel::~MultiProfileModel()
{
    clearRows_();
}

// The rows are owned by this model through raw pointers, so they are deleted before the list
// forgets them.
void MultiProfileModel::clearRows_()
{
    qDeleteAll(rows);
    rows.clear();
}

int MultiProfileModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, or views would recurse into them.
    return parent.isValid() ? 0 : rows.size();
}

QHash<int, QByteArray> MultiProfileModel::roleNames() const
{
    return {{StartHeightRole, "startHeight"}, {EndHeightRole, "endHeight"},       {ProfileNameRole, "profileName"},
            {ProfileColorRole, "profileColor"}, {ValidRole, "valid"},             {TypeIndexRole, "typeIndex"},
            {ModelNameRole, "modelName"},       {StartAreaRole, "startArea"},     {EndAreaRole, "endArea"},
            {StartPercentRole, "startPercent"}, {EndPercentRole, "endPercent"},   {AreaValidRole, "areaValid"},
            {ModelNameValidRole, "modelNameValid"}};
}

QVariant MultiProfileModel::data(const QModelIndex& index, int role) const
{
    const int r = index.row();
    if (r < 0 || r >= rows.size())
        return QVariant();
    const MultiProfileItem& item = *rows[r];
    // A row stores just its end; its start is the end of the row before it, or 0 for the first.
    // With ends 100 and 150 the second row spans 100 to 150.
    const float startHeight = r > 0 ? rows[r - 1]->endHeight : 0.0f;
    const float startArea = r > 0 ? rows[r - 1]->endArea : 0.0f;
    const double area = platformArea_();
    switch (role) {
    case StartHeightRole: return number(startHeight);
    case EndHeightRole: return number(item.endHeight);
    case ProfileNameRole: return item.profileName;
    case ProfileColorRole: return item.profileColor;
    case ValidRole: return item.endHeight > startHeight;
    case TypeIndexRole: return item.typeIndex;
    case ModelNameRole: return item.modelName;
    case StartAreaRole: return number(startArea);
    case EndAreaRole: return number(item.endArea);
    case StartPercentRole: return r == 0 ? QStringLiteral("0.00") : percent(startArea / area * 100.0);
    case EndPercentRole: return percent(item.endArea / area * 100.0);
    case AreaValidRole: return item.endArea > startArea || item.endArea > area;
    // True here means that a model of this row is claimed by a competing row as well.
    case ModelNameValidRole: return nameSharedWithOtherRow_(r);
    default: return QVariant();
    }
}

bool MultiProfileModel::nameSharedWithOtherRow_(int row) const
{
    const MultiProfileItem& item = *rows[row];
    for (const QString& name : item.modelName) {
        if (name.isNull())
            continue;
        for (int o = 0; o < rows.size(); ++o) {
            if (o == row || !rows[o]->modelName.contains(name))
                continue;
            // Type 0 competes with every type, other types just with their own: rows of type 1 and
            // 2 may name the same model, rows of type 0 and 2 may not.
            if (item.typeIndex == 0 || rows[o]->typeIndex == 0 || item.typeIndex == rows[o]->typeIndex)
                return true;
        }
    }
    return false;
}

void MultiProfileModel::setEnabled(bool value)
{
    // Set before the reload, which reads the stored rows just when the feature is on. Switching it
    // off leaves the present rows in memory.
    bMultiProfileEnable = value;
    ConfigSet::getInstance()->setMachineConfParaF("bMultiProfileEnable", value ? 1.0f : 0.0f);
    reloadFromConfig_();
    emit bMultiProfileEnable_Notify();
}

void MultiProfileModel::setMode(int value)
{
    ConfigSet::getInstance()->setMachineConfParaF("multiProfileMode", float(value));
    // The reload below takes its key from mode, so mode must be set first. Rows saved in the
    // former mode stay under their own key.
    mode = value;
    emit multiProfileMode_Notify();
    reloadFromConfig_();
}

std::shared_ptr<LayerWalkInputs> MultiProfileModel::captureWalkInputs() const
{
    return LayerWalkInputs::capture(bMultiProfileEnable, mode, rows);
}

std::vector<LayerWalkModel> MultiProfileModel::sceneModels()
{
    return LayerWalkInputs::sceneModels();
}

void MultiProfileModel::initLayerParaContext(LayerParaContext& context)
{
    // A context that already brings its inputs keeps them; otherwise they are captured from the
    // model's present rows and the scene.
    if (!context.inputs) {
        std::shared_ptr<LayerWalkInputs> in = getInstance()->captureWalkInputs();
        in->models = sceneModels();
        context.inputs = in;
    }
    MultiProfileWalk::init(context);
}

bool MultiProfileModel::nextLayerPara(LayerParaContext& context, int callerTag)
{
    return MultiProfileWalk::next(context, callerTag);
}

void MultiProfileModel::changeMachineSlot()
{
    ConfigSet* store = ConfigSet::getInstance();
    // The mode is read before the rows because it selects their key. Writing it back stores the
    // whole number actually in use.
    mode = int(store->getMachineConfParaF("multiProfileMode", 0));
    store->setMachineConfParaF("multiProfileMode", float(mode));
    emit multiProfileMode_Notify();
    reloadFromConfig_();
    bMultiProfileEnable = store->getMachineConfParaF("bMultiProfileEnable", 0) != 0.0f;
    store->setMachineConfParaF("bMultiProfileEnable", bMultiProfileEnable ? 1.0f : 0.0f);
    // Loads the rows under the new machine's own enable flag, which has just been read.
    reloadFromConfig_();
    emit bMultiProfileEnable_Notify();
}

QString MultiProfileModel::keyOfMode(int mode)
{
    switch (mode) {
    case heightMode: return QStringLiteral("multiProfileParaHeight");
    case modelMode: return QStringLiteral("multiProfileParaModel");
    default: return QStringLiteral("multiProfileParaArea");
    }
}

// Writes one group per row, each closed by ";", in the form parseRows reads. A height row ending
// at 10 with profile Fast gives "10,Fast,008acc;", a model row of type 1 with models a and b
// "1,Fast,a@&b;", an area row "400,Fast;".
QString MultiProfileModel::formatRows(int mode, const QList<MultiProfileItem*>& rows)
{
    QString text;
    for (const MultiProfileItem* item : rows) {
        const QString profile = escapeName(item->profileName);
        // Profile and further texts go into one arg call on purpose: an escaped name may hold
        // "%2C", which a chained arg call would take for place 2. Model names are escaped one by
        // one before joining, so a "@&" within a name cannot split it.
        if (mode == heightMode)
            text += QStringLiteral("%1,%2,%3;").arg(number(item->endHeight), profile,
                                                    item->profileColor.name().remove('#'));
        else if (mode == modelMode)
            text += QStringLiteral("%1,%2,%3;").arg(item->typeIndex).arg(profile,
                                                                          escapeNames(item->modelName).join("@&"));
        else if (mode == areaMode)
            text += QStringLiteral("%1,%2;").arg(number(item->endArea), profile);
    }
    return text;
}

// The caller takes ownership of the returned items.
QList<MultiProfileItem*> MultiProfileModel::parseRows(int mode, const QString& text)
{
    QList<MultiProfileItem*> out;
    for (const QString& part : text.split(';')) {
        const QStringList f = part.split(',');
        // Skips the empty part after the last ";" and also a text without any comma, such as
        // "undefined", which therefore gives no rows.
        if (f.size() < 2)
            continue;
        auto* item = new MultiProfileItem;
        if (f.size() == 2) {
            if (mode == areaMode) {
                item->endArea = MachineParameterText::readFloat(QStringLiteral("endArea"), f[0]);
                item->profileName = unescapeName(f[1]);
            }
        } else if (mode == heightMode) {
            item->endHeight = MachineParameterText::readFloat(QStringLiteral("endHeight"), f[0]);
            item->profileName = unescapeName(f[1]);
            item->profileColor = QColor("#" + f[2]);
        } else if (mode == modelMode) {
            item->typeIndex = MachineParameterText::readInt(QStringLiteral("typeIndex"), f[0]);
            item->profileName = unescapeName(f[1]);
            item->modelName = unescapeNames(f[2].split("@&"));
        }
        out.append(item);
    }
    return out;
}

void MultiProfileModel::saveParameter()
{
    ConfigSet* store = ConfigSet::getInstance();
    store->setMachineConfParaF("multiProfileMode", float(mode));
    // Just the key of the present mode is written; the rules of the other two modes stay as
    // stored.
    store->setMachineConfParaS(keyOfMode(mode), formatRows(mode, rows), true);
}

void MultiProfileModel::reloadFromConfig_()
{
    if (bMultiProfileEnable) {
        const QString text = ConfigSet::getInstance()->getMachineConfParaS(keyOfMode(mode), QStringLiteral("undefined"));
        clearRows_();
        rows = parseRows(mode, text);
        // Height and area rules must cover the full range, so an empty set gets one row reaching
        // the limit with the current profile. Model rules may be empty.
        if ((mode == heightMode || mode == areaMode) && rows.isEmpty()) {
            // The old rows are already deleted, so views have to forget them before addProfileItem
            // announces an insertion.
            beginResetModel();
            endResetModel();
            addProfileItem(true);
        }
    }
    publishBands_();
    emit layerCount_Notify();
    beginResetModel();
    endResetModel();
    requestViewUpdate_();
}

void MultiProfileModel::addProfileItem(bool addDefault)
{
    const float area = platformArea_(), height = buildHeight_();
    // The new row takes the upper half of the last one. With a height of 200, one row ending at
    // 200 becomes 100 and 200, and the next call gives 100, 150 and 200.
    if (!rows.isEmpty()) {
        const int n = rows.size();
        const float prevArea = n > 1 ? rows[n - 2]->endArea : 0.0f;
        const float prevHeight = n > 1 ? rows[n - 2]->endHeight : 0.0f;
        const float splitArea = (prevArea + area) / 2, splitHeight = (prevHeight + height) / 2;
        // The midpoint reaches the limit when the row before the last already ends there. Nothing
        // is left to split, so the call returns before anything has changed.
        if (mode == heightMode && splitHeight >= height)
            return;
        if (mode == areaMode && splitArea >= area)
            return;
        rows[n - 1]->endArea = splitArea;
        rows[n - 1]->endHeight = splitHeight;
    }
    auto* item = new MultiProfileItem;
    item->endArea = area;
    item->endHeight = height;
    // Colours repeat after the 17 of the palette: the row at position 17 gets the first one again.
    item->profileColor = palette[rows.size() % palette.size()];
    if (addDefault)
        item->profileName = currentProfile_();
    beginInsertRows(QModelIndex(), rows.size(), rows.size());
    rows.append(item);
    endInsertRows();
    allRowsChanged_();
}

void MultiProfileModel::deleteProfileItem(int index)
{
    if (index >= 0 && index < rows.size()) {
        beginRemoveRows(QModelIndex(), index, index);
        delete rows.takeAt(index);
        endRemoveRows();
    }
    // The last row is stretched to the limit so that no gap remains at the top: 100, 150, 200
    // without its last row becomes 100, 200. Removing a row further down needs no correction,
    // since the next row then starts at the end of the one before.
    if (!rows.isEmpty()) {
        rows.last()->endArea = platformArea_();
        rows.last()->endHeight = buildHeight_();
    }
    allRowsChanged_();
}

void MultiProfileModel::publishBands_()
{
    // The copy is built before the lock is taken, so a reader waits just for the assignment.
    QVector<HeightBand> bands;
    for (const MultiProfileItem* row : qAsConst(rows))
        bands.append({row->endHeight, row->profileColor});
    QMutexLocker lock(&bandsMutex_);
    bands_ = bands;
}

QVector<MultiProfileSwitchPort::HeightBand> MultiProfileModel::heightBands() const
{
    // Returns a copy made under the lock, which stays valid when the rows change afterwards.
    QMutexLocker lock(&bandsMutex_);
    return bands_;
}

void MultiProfileModel::allRowsChanged_()
{
    publishBands_();
    // An empty list has no first or last index to announce.
    if (!rows.isEmpty())
        emit dataChanged(index(0), index(rows.size() - 1));
    emit layerCount_Notify();
    requestViewUpdate_();
}

void MultiProfileModel::rowsChanged_(int first, int last)
{
    publishBands_();
    // Setters pass the row after the edited one too, which does not exist for the last row. The
    // first row must already have been checked by the caller.
    last = std::min(last, rows.size() - 1);
    emit dataChanged(index(first), index(last));
}

void MultiProfileModel::setEndHeight(int index, float height)
{
    if (index < 0 || index >= rows.size())
        return;
    rows[index]->endHeight = height;
    // The next row is announced as well, because its start is this row's end.
    rowsChanged_(index, index + 1);
    requestViewUpdate_();
}

float MultiProfileModel::setEndArea(int index, float area)
{
    const float limit = platformArea_();
    // Tells the caller whether the value was capped. With a limit of 40000, an area of 50000 is
    // stored as 40000 and returns 40000, while 30000 is stored as given and returns 0.
    const float result = area > limit ? limit : 0.0f;
    if (index >= 0 && index < rows.size()) {
        rows[index]->endArea = std::min(area, limit);
        rowsChanged_(index, index + 1);
    }
    return result;
}

void MultiProfileModel::setEndPercent(int index, float area)
{
    if (index < 0 || index >= rows.size())
        return;
    // On a 200 by 200 platform, 25 percent is stored as an area of 10000; the percentage itself is
    // not kept.
    rows[index]->endArea = float(double(area) / 100.0 * double(platformArea_()));
    rowsChanged_(index, index + 1);
}

void MultiProfileModel::setColor(int index, QColor color)
{
    if (index < 0 || index >= rows.size())
        return;
    rows[index]->profileColor = color;
    rowsChanged_(index, index);
    // The published bands carry the colour, so the view is asked to redraw; profile, type and
    // model names are not part of them.
    requestViewUpdate_();
}

void MultiProfileModel::setProfileName(int index, QString name)
{
    if (index < 0 || index >= rows.size())
        return;
    rows[index]->profileName = name;
    rowsChanged_(index, index);
}

void MultiProfileModel::setTypeIndex(int index, int idx)
{
    if (index < 0 || index >= rows.size())
        return;
    rows[index]->typeIndex = idx;
    rowsChanged_(index, index);
}

void MultiProfileModel::setModelName(int index, QStringList name)
{
    if (index < 0 || index >= rows.size())
        return;
    rows[index]->modelName = name;
    rowsChanged_(index, index);
}

QString MultiProfileModel::currentProfile_() const
{
    return CurrentMachinePara::getInstance()->currProfile;
}

float MultiProfileModel::platformArea_() const
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    return float(machine->machineWidth) * float(machine->machineDepth);
}

float MultiProfileModel::buildHeight_() const
{
    return float(CurrentMachinePara::getInstance()->machineHeight);
}

void MultiProfileModel::requestViewUpdate_()
{
    // Published before the signal, so that whoever redraws in response reads the new bands.
    publishBands_();
    emit WindowOpPara::getInstance()->updateRequestSig();
}

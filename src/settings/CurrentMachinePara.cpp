/*
 * Holds the current machine's print parameters and profile list for the interface and keeps them
 * in step with the shared configuration. A parameter may exist as a plain key and as a copy per
 * profile. updateUI is the central reread: it takes the current profile's name from the store,
 * rebuilds the sorted list, then reads the parameters. Profile operations edit the map under
 * store->mutex and afterwards bring profileModel, currProfileIndex and currProfile back into
 * agreement. These three belong together, and the index must be looked up again after each sort.
 * The motion check works on the fields alone.
 */
#include "settings/CurrentMachinePara.h"

#include <QMutexLocker>
#include <QSet>
#include <cmath>

#include "settings/CommandRecorderPort.h"
#include "settings/GlobalParaPort.h"
#include "settings/MultiProfileSwitchPort.h"
#include "settings/MessagePort.h"
#include "settings/FileDialogPort.h"
#include "settings/ConfigSet.h"
#include "settings/MachineCapabilityTable.h"
#include "settings/MachineParameterStore.h"
#include "core/ViewStatePort.h"
#include "settings/NameSanitizer.h"
#include "settings/SettingsLog.h"

namespace {

// These names are what is stored; the interface shows their translations. The macro just marks the
// texts for the translation tools, and tr() in retranslateSlot does the work.
const char* const kFillPatterns[] = {QT_TRANSLATE_NOOP("CurrentMachinePara", "None"),
                                     QT_TRANSLATE_NOOP("CurrentMachinePara", "Grid3D"),
                                     QT_TRANSLATE_NOOP("CurrentMachinePara", "Cross3D"),
                                     QT_TRANSLATE_NOOP("CurrentMachinePara", "Cross3D-45")};

QString withoutMarks(QString name)
{
    return name.remove('#').remove('%');
}

bool isBlankOrTab(QChar c)
{
    return c == ' ' || c == '\t';
}

// A profile's name becomes part of its keys ("@@<name>@@<key>"): what would
// make it read back as another name, or as none, is dropped.
QString storableProfileName(QString name)
{
    // A ":" turns into "$", so "a:b" becomes "a$b" before cleaning. Blanks are trimmed last
    // because dropping a character can expose one, as in "# Fast". The result may be empty, which
    // callers have to handle.
    name = NameSanitizer::clean(withoutMarks(name.replace(':', '$')));
    while (!name.isEmpty() && isBlankOrTab(name.front()))
        name.remove(0, 1);
    while (!name.isEmpty() && isBlankOrTab(name.back()))
        name.chop(1);
    return name;
}

// The message of a failed motion check, values in "%1" formatting.
QString motionError(int check, std::initializer_list<double> values)
{
    // arg() fills the lowest remaining place marker, so the check number goes first and the values
    // follow in order. Check 897 with 0 and 5 gives "parameter error 897 : 0 - 5".
    QString text = values.size() == 2 ? QStringLiteral("parameter error %1 : %2 - %3")
                                      : QStringLiteral("parameter error %1 : %2 - %3 - %4");
    text = text.arg(check);
    for (double value : values)
        text = text.arg(value);
    return text;
}

} // namespace

CurrentMachinePara* CurrentMachinePara::getInstance()
{
    // Created on the first call and not deleted here, so callbacks that capture the object can
    // outlive the call that made them.
    static CurrentMachinePara* instance = new CurrentMachinePara();
    return instance;
}

CurrentMachinePara::CurrentMachinePara() : store(ConfigSet::getInstance())
{
    // Used as a set: the loops over it in this code read the keys and ignore the 1.
    for (const QString& key : profileParameterKeys())
        profileParaKeys.insert(key, 1);
    // The two name entries are added so that copying and resetting a profile handle them together
    // with its parameters.
    profileParaKeys.insert("currProfile", 1);
    profileParaKeys.insert("currProfileName", 1);
    machineSupportHash = MachineCapabilityTable::build();
    updateUI();
    expectProfile = currProfile;
    connect(store, &ConfigSet::changeMachineSig, this, &CurrentMachinePara::changeMachineSlot);
    connect(GlobalParaPort::instance(), &GlobalParaPort::retranslateSig, this, &CurrentMachinePara::retranslateSlot);
}

// ---------------------------------------------------------------- reading

void CurrentMachinePara::updateUI()
{
    profileModel.clear();
    // Read from the store, not kept from the field, so a caller that changes the profile must
    // write it there before calling updateUI.
    currProfile = store->getMachineConfParaS("currProfile", QStringLiteral("Profile"));
    emit currProfile_Notify();
    if (store->currentMachineConf)
        readProfileList_();
    // Gives -1 when no machine is loaded, as the list is then empty; the profile operations test
    // for that.
    currProfileIndex = profileModel.indexOf(currProfile);
    readParameters_();
    // Sent a second time because the list, the index and the parameters were not yet up to date at
    // the first signal.
    emit currProfile_Notify();
    emit profileModel_Notify();
}

void CurrentMachinePara::readProfileList_()
{
    QStringList keys;
    {
        // The lock covers just the copying of the keys. The loop then works on that copy while the
        // map stays free for others.
        QMutexLocker lock(&store->mutex);
        keys = store->currentMachineConf->values.keys();
    }
    // A profile has one key per parameter, so the set reduces the many hits to one name.
    QSet<QString> names;
    for (const QString& key : qAsConst(keys)) {
        if (!key.startsWith(QLatin1String("@@")))
            continue;
        const QStringList parts = key.split(QLatin1String("@@"), Qt::KeepEmptyParts);
        if (parts.size() == 3 && !parts.at(1).isEmpty())
            names.insert(withoutMarks(parts.at(1)));
    }
    // The current profile is listed even when it has no keys of its own yet.
    names.insert(currProfile);
    profileModel = names.values();
    // A QSet has no defined order; sorting gives the list a stable one.
    profileModel.sort(Qt::CaseSensitive);
    // Gives each listed profile at least one key, by which the next reading of the list finds it
    // again.
    for (const QString& name : qAsConst(profileModel))
        store->setMachineConfParaS(MachineParameterStore::profileKey(name, "currProfileName"), name, true);
}

void CurrentMachinePara::changeMachineSlot()
{
    updateUI();
    expectProfile = currProfile;
    emit profileModel_Notify();
    // A machine type that is not in the table counts as having no second stage, unless
    // isSupportTSMC is set.
    isTwoPartEnable = isSupportTSMC || machineSupportHash.value(machineType, qMakePair(false, false)).first;
    emit isTwoPartEnable_Notify();
    // Only the fields: the settings keep their values for the next read.
    if (!isTwoPartEnable)
        zeroSecondStage_();
    // Compares the beginning, so one test covers the various models of this type.
    if (machineType.startsWith(QLatin1String("Longer 3D")))
        zeroRestTimes_();
}

void CurrentMachinePara::zeroSecondStage_()
{
    bottomLayerLiftHeight2 = 0;
    normalLayerLiftHeight2 = 0;
    bottomLayerDropHeight2 = 0;
    normalLayerDropHeight2 = 0;
    bottomLayerLiftSpeed2 = 0;
    normalLayerLiftSpeed2 = 0;
    bottomLayerDropSpeed2 = 0;
    normalLayerDropSpeed2 = 0;
}

void CurrentMachinePara::zeroRestTimes_()
{
    bottomRestTimeAfterLift = 0;
    normalRestTimeAfterLift = 0;
    bottomRestTimeBeforeLift = 0;
    normalRestTimeBeforeLift = 0;
    bottomRestTimeAfterRetract = 0;
    normalRestTimeAfterRetract = 0;
    bottomLightOffTime = 0;
}

void CurrentMachinePara::retranslateSlot()
{
    // Emptied first, or texts of the previous language would stay valid entries in the reverse
    // table.
    fillPatternTextHash.clear();
    fillPatternNameHash.clear();
    for (const char* name : kFillPatterns) {
        const QString text = tr(name);
        fillPatternTextHash.insert(QString::fromLatin1(name), text);
        fillPatternNameHash.insert(text, QString::fromLatin1(name));
    }
    emit fillPatternModel_Notify();
    emit fillPattern_Notify();
}

// ---------------------------------------------------------------- hand-written properties

QString CurrentMachinePara::getFillPattern() const
{
    return fillPatternTextHash.value(fillPattern);
}

void CurrentMachinePara::setFillPattern(const QString& text)
{
    // The untranslated name is kept and written, so the setting survives a change of language. A
    // text missing from the table becomes an empty name.
    fillPattern = fillPatternNameHash.value(text);
    MachineParameterStore::write(currProfile, "fillPattern", fillPattern, true);
    emit currentMachineParaChange_Notify();
    emit fillPattern_Notify();
}

QStringList CurrentMachinePara::getFillPatternModel() const
{
    QStringList shown;
    // Keeps the order of fillPatternModel, so an index into the shown list also fits the stored
    // names.
    for (const QString& name : fillPatternModel)
        shown.append(fillPatternTextHash.value(name));
    return shown;
}

void CurrentMachinePara::setVolumeOrMass(bool value)
{
    volumeOrMass = value;
    // The store takes a number here, hence 1 for true and 0 for false.
    store->setGlobalConfParaF("volumeOrMass", value ? 1 : 0);
    emit volumeOrMass_Notify();
}

void CurrentMachinePara::setCurrProfile(const QString& name)
{
    // Changes the name alone. The index and the parameter fields keep their state until updateUI
    // runs.
    currProfile = name;
    store->setMachineConfParaS("currProfile", name, true);
    emit currProfile_Notify();
    emit currentMachineParaChange_Notify();
}

// ---------------------------------------------------------------- capabilities

bool CurrentMachinePara::isSupportTwoPartPara(QString machineName) const
{
    return isSupportTSMC || machineSupportHash.value(machineName, qMakePair(false, false)).first;
}

bool CurrentMachinePara::isSupportMorePara(QString machineName) const
{
    // An unknown machine counts as supporting these, the opposite of the default for the two-part
    // parameters.
    return machineSupportHash.value(machineName, qMakePair(true, true)).second;
}

bool CurrentMachinePara::isTwoPartParaInUse() const
{
    if (isSupportTSMC || !isTwoPartEnable)
        return false;
    if (bottomLayerLiftHeight2 > 0 || normalLayerDropHeight2 > 0 || bottomLayerLiftSpeed2 > 0
        || bottomLayerDropSpeed2 > 0 || normalLayerDropSpeed2 > 0)
        return true;
    if (normalLayerLiftHeight2 != 0 || bottomLayerDropHeight2 != 0 || normalLayerLiftSpeed2 != 0)
        return true;
    // Reached when the second-stage fields show no use; the multi-profile switch then decides.
    return MultiProfileSwitchPort::instance()->getEnabled();
}

// ---------------------------------------------------------------- motion check

bool CurrentMachinePara::equalToThousandths(float a, float b)
{
    // Rounds both to the nearest thousandth, since sums of decimal heights are seldom exactly
    // equal. 5.0004 equals 5 (both 5000), while 5.0006 gives 5001 and differs.
    const float scaledA = a * 1000.0f;
    const float scaledB = b * 1000.0f;
    return std::floor(scaledA + 0.5f) == std::floor(scaledB + 0.5f);
}

QString CurrentMachinePara::checkMotionParameters() const
{
    // The checks stop at the first problem, bottom layers before normal ones, and an empty result
    // means that none was found. First-stage height and speed must both be above zero.
    if (bottomLayerLiftHeight <= 0 || bottomLayerLiftSpeed <= 0)
        return motionError(897, {bottomLayerLiftHeight, bottomLayerLiftSpeed});
    // The second drop must stay below the total lift, so that some way is left for the first drop.
    // With lifts of 5 and 3 the total is 8: a second drop of 8 fails, 7.5 passes.
    const float bottomLift = static_cast<float>(bottomLayerLiftHeight + bottomLayerLiftHeight2);
    if (bottomLayerDropSpeed <= 0 || equalToThousandths(bottomLift, static_cast<float>(bottomLayerDropHeight2))
        || bottomLayerDropHeight2 > bottomLift)
        return motionError(910, {bottomLayerDropSpeed, bottomLayerLiftHeight, bottomLayerDropHeight2});
    if (normalLayerLiftHeight <= 0 || normalLayerLiftSpeed <= 0)
        return motionError(921, {normalLayerLiftHeight, normalLayerLiftSpeed});
    const float normalLift = static_cast<float>(normalLayerLiftHeight + normalLayerLiftHeight2);
    if (normalLayerDropSpeed <= 0 || equalToThousandths(normalLift, static_cast<float>(normalLayerDropHeight2))
        || normalLayerDropHeight2 > normalLift)
        return motionError(934, {normalLayerDropSpeed, normalLayerLiftHeight, normalLayerDropHeight2});
    // Without a second stage the pairs below do not matter, though its heights have already
    // counted in the sums above.
    if (!isTwoPartEnable)
        return QString();

    // A second-stage height goes with its speed: both set or both zero.
    struct Pair
    {
        int check;
        double height;
        double speed;
    };
    // The number identifies the failed check in the message, so each pair has its own.
    const Pair pairs[] = {{957, bottomLayerLiftHeight2, bottomLayerLiftSpeed2},
                          {967, bottomLayerDropHeight2, bottomLayerDropSpeed2},
                          {977, normalLayerLiftHeight2, normalLayerLiftSpeed2},
                          {987, normalLayerDropHeight2, normalLayerDropSpeed2}};
    for (const Pair& pair : pairs) {
        const bool zeroHeight = equalToThousandths(static_cast<float>(pair.height), 0);
        const bool zeroSpeed = equalToThousandths(static_cast<float>(pair.speed), 0);
        // Height 3 with speed 0 fails, 0 with 0 passes. Amounts that round to zero thousandths,
        // such as 0.0004, count as zero.
        if (zeroHeight != zeroSpeed)
            return motionError(pair.check, {pair.height, pair.speed});
    }
    return QString();
}

bool CurrentMachinePara::parameterRationalityJudge()
{
    const QString problem = checkMotionParameters();
    if (problem.isEmpty())
        return true;
    // The log gets the check number and values; the user sees a general text.
    qCWarning(settingsLog).noquote() << "parameterRationalityJudge : " + problem;
    MessagePort* dialog = MessagePort::instance();
    dialog->setBtn1Text(tr("correcting"));
    dialog->showYesNo(tr("Inconsistent print parameters"),
                      tr("The printing parameters of the moving speed and moving distance of the second segment "
                         "are inconsistent. Please complete the correction of the printing parameters"),
                      [this](void*) {
                          // The page is chosen before the dialog is made visible.
                          setDialogShowIndex(2);
                          setDialogVisible(true);
                      },
                      nullptr, nullptr);
    // False whatever the user answers: the parameters have not passed, and the caller has to ask
    // again after a correction.
    return false;
}

// ---------------------------------------------------------------- profiles

void CurrentMachinePara::setCurrentProfile(const QString& name)
{
    // Leaves currProfileIndex alone; callers in this code set it themselves, before this call or
    // through updateUI.
    currProfile = name;
    store->setMachineConfParaS("currProfile", name, true);
    emit currProfile_Notify();
    emit currentMachineParaChange_Notify();
}

QString CurrentMachinePara::getUniqueProfileName(QString defaultValue, int ignoreIndex) const
{
    QString base = storableProfileName(defaultValue);
    // A profile without a name is never listed again.
    if (base.isEmpty())
        base = QStringLiteral("New Profile");
    // The number is always added to the base, not to the last attempt: with "Fast" and "Fast*1"
    // taken, the result is "Fast*2".
    QString candidate = base;
    for (int n = 1;; ++n) {
        bool taken = false;
        // ignoreIndex leaves out the profile being renamed, so it may keep its own name; -1 leaves
        // out none.
        for (int i = 0; i < profileModel.size() && !taken; ++i)
            taken = i != ignoreIndex && profileModel.at(i) == candidate;
        if (!taken)
            return candidate;
        candidate = QString("%1*%2").arg(base).arg(n);
    }
}

void CurrentMachinePara::addNewProfile(QString newName, bool addValue)
{
    const QString name = getUniqueProfileName(newName, -1);
    if (Configuration* machine = store->currentMachineConf) {
        // A copy of the current profile: the plain keys mirror it.
        QMutexLocker lock(&store->mutex);
        // Parameters that the machine lacks as plain keys get no copy in the new profile.
        for (auto it = profileParaKeys.constBegin(); it != profileParaKeys.constEnd(); ++it) {
            auto plain = machine->values.constFind(it.key());
            if (plain != machine->values.constEnd())
                machine->values.insert(MachineParameterStore::profileKey(name, it.key()), plain.value());
        }
        // The map is written directly here, not through the store's setter, so the change has to
        // be flagged by hand.
        machine->modified = true;
    }
    profileModel.append(name);
    profileModel.sort(Qt::CaseSensitive);
    // Sorting may have moved the new entry away from the end.
    currProfileIndex = profileModel.indexOf(name);
    profileModel[currProfileIndex] = withoutMarks(profileModel.at(currProfileIndex));
    setCurrentProfile(profileModel.at(currProfileIndex));
    expectProfile = currProfile;
    // Without addValue the fields are not reread and listeners just learn of the longer list.
    if (addValue)
        updateUI();
    emit profileModel_Notify();
}

void CurrentMachinePara::switchCurrentProfile(int index)
{
    // Also catches the -1 that the overload by name passes on for an unknown profile.
    if (index < 0 || index >= profileModel.size())
        return;
    // Both must agree, because setCurrProfile changes the name without the index; the same index
    // alone does not prove that nothing changed.
    if (index == currProfileIndex && profileModel.at(index) == currProfile)
        return;
    currProfileIndex = index;
    profileModel[index] = withoutMarks(profileModel.at(index));
    // Has to precede updateUI, which reads the profile's name back from the store.
    setCurrentProfile(profileModel.at(index));
    updateUI();
    requestRedraw_();
}

void CurrentMachinePara::switchCurrentProfile(QString s)
{
    switchCurrentProfile(profileModel.indexOf(s));
}

void CurrentMachinePara::deleteCurrentProfile()
{
    if (currProfileIndex < 0 || currProfileIndex >= profileModel.size())
        return;
    // The closing "@@" keeps "Fast" from matching the keys of "Fast2". Built before the entry
    // leaves the list.
    const QString prefix = "@@" + profileModel.at(currProfileIndex) + "@@";
    if (Configuration* machine = store->currentMachineConf) {
        QMutexLocker lock(&store->mutex);
        // keys() returns a separate list, so removing entries does not disturb the loop.
        for (const QString& key : machine->values.keys()) {
            if (key.startsWith(prefix))
                machine->values.remove(key);
        }
        // Saved even when the next current profile has the same name.
        machine->modified = true;
    }
    profileModel.removeAt(currProfileIndex);
    const int deletedPosition = currProfileIndex;
    // The following profile moves into the freed position. After deleting the last of three, index
    // 2 becomes 1; after deleting a lone profile it becomes -1.
    if (currProfileIndex >= profileModel.size())
        currProfileIndex = profileModel.size() - 1;
    if (currProfileIndex >= 0) {
        profileModel[currProfileIndex] = withoutMarks(profileModel.at(currProfileIndex));
        setCurrentProfile(profileModel.at(currProfileIndex));
        expectProfile = currProfile;
    }
    // There is always a current profile: the default name is stored, and updateUI puts it into the
    // empty list.
    if (profileModel.isEmpty()) {
        setCurrentProfile("Profile");
        updateUI();
    }
    emit profileModel_Notify();
    if (deletedPosition == 0) {
        updateUI();
        requestRedraw_();
    }
}

void CurrentMachinePara::moveProfileKeys_(const QString& oldPrefix, const QString& newPrefix)
{
    Configuration* machine = store->currentMachineConf;
    if (!machine)
        return;
    QMutexLocker lock(&store->mutex);
    // Runs over a copy of the keys, so entries put back under the new prefix are not visited
    // again.
    for (const QString& key : machine->values.keys()) {
        if (!key.startsWith(oldPrefix))
            continue;
        const QString value = machine->values.take(key);
        machine->values.insert(QString(key).replace(oldPrefix, newPrefix), value);
    }
    machine->modified = true;
}

void CurrentMachinePara::renameCurrentProfile(QString newName)
{
    if (currProfileIndex < 0 || currProfileIndex >= profileModel.size())
        return;
    // Renamed to nothing, a profile keeps the name it has.
    if (storableProfileName(newName).isEmpty())
        return;
    // Taken from the list before the entry is replaced, as the stored keys still carry the old
    // name.
    const QString oldPrefix = "@@" + profileModel.at(currProfileIndex) + "@@";
    const QString name = getUniqueProfileName(newName, currProfileIndex);
    const QString newPrefix = "@@" + name + "@@";
    // With an unchanged name the keys stay put and the configuration is not flagged as modified.
    if (oldPrefix != newPrefix)
        moveProfileKeys_(oldPrefix, newPrefix);
    profileModel[currProfileIndex] = name;
    profileModel.sort(Qt::CaseSensitive);
    // The new name can sort to another place, so the index must be found again.
    currProfileIndex = profileModel.indexOf(name);
    setCurrentProfile(name);
    expectProfile = name;
    emit profileModel_Notify();
}

void CurrentMachinePara::resetCurrentProfile()
{
    CommandRecorderPort::instance()->record("resetMachinePara", QString(), true);
    Configuration* machine = store->currentMachineConf;
    // The parent found while loading serves as the factory state; without one the values stay as
    // they are and are just reread.
    if (machine && machine->parent) {
        QMutexLocker lock(&store->mutex);
        const Configuration* factory = machine->parent;
        for (auto it = profileParaKeys.constBegin(); it != profileParaKeys.constEnd(); ++it) {
            if (!machine->values.contains(it.key()))
                continue;
            const QString key = MachineParameterStore::profileKey(currProfile, it.key());
            // The factory's value for this very profile comes first, then its plain value. For
            // "speed" in "Fast" that means "@@Fast@@speed", then "speed".
            auto own = factory->values.constFind(key);
            const QString value = own != factory->values.constEnd() ? own.value() : factory->values.value(it.key());
            machine->values.insert(key, value);
        }
        machine->modified = true;
    }
    updateUI();
    requestRedraw_();
}

void CurrentMachinePara::doProfileOperation(QString operation)
{
    // A new profile is named after the current one and so gets a number: from "Fast" comes
    // "Fast*1". Operations not named here do nothing.
    if (operation == "addProfile")
        addNewProfile(currProfile.isNull() ? QStringLiteral("New Profile") : currProfile, true);
    else if (operation == "deleteProfile")
        deleteCurrentProfile();
    else if (operation == "exportSingleProfile")
        FileDialogPort::instance()->show("export_single_profile_cfg");
    else if (operation == "exportAllProfiles")
        FileDialogPort::instance()->show("export_all_profile_cfg");
    else if (operation == "importProfile")
        FileDialogPort::instance()->show("import_machine_cfg");
    else if (operation == "resetProfile")
        resetCurrentProfile();
}

void CurrentMachinePara::requestRedraw_()
{
    // Qt signals are public, so another object's signal can be emitted from here.
    emit ViewStatePort::instance()->updateRequestSig();
}

// The operations of SupportPara on more than one value: support profiles,
// resets to the printer type's values, the parameter files.
#include "support/SupportPara.h"

#include <QMutexLocker>
#include <QSet>

#include <algorithm>

#include "core/ViewStatePort.h"
#include "settings/CommandRecorderPort.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/MachineParameterText.h"
#include "settings/FileDialogPort.h"
#include "settings/MessagePort.h"
#include "settings/NameSanitizer.h"

namespace {

const QString kProfileMark = QStringLiteral("&@");
const QString kNewProfileName = QStringLiteral("New Support Profile");

// The profile part of "&@<profile>&@<name>", empty for any other key.
QString profileOfKey(const QString& key)
{
    if (!key.startsWith(kProfileMark))
        return QString();
    const QStringList parts = key.split(kProfileMark, Qt::KeepEmptyParts);
    return parts.size() == 3 ? parts.at(1) : QString();
}

QString profileKey(const QString& profile, const QString& name)
{
    return kProfileMark + profile + kProfileMark + name;
}

// The weight prefix of a preset key is not part of the parameter's name.
QString parameterNameOf(const QString& key)
{
    for (const char* prefix : {"light_", "middle_", "heavy_"})
        if (key.startsWith(QLatin1String(prefix)))
            return key.mid(int(qstrlen(prefix)));
    return key;
}

bool isTextParameter(const QString& name)
{
    return name == QLatin1String("supportWeight") || name.endsWith(QLatin1String("Shape"));
}

} // namespace

// ------------------------------------------------------------------ names

QString SupportPara::uniqueProfileName(QString name, int skipIndex) const
{
    name.replace(':', '$');
    name.remove('#');
    name.remove('%');
    // Line breaks and key marks would split the settings line or the key.
    name = NameSanitizer::clean(name);
    while (name.startsWith(' ') || name.startsWith('\t'))
        name.remove(0, 1);
    while (name.endsWith(' ') || name.endsWith('\t'))
        name.chop(1);
    QString candidate = name;
    for (int n = 1;; ++n) {
        bool taken = false;
        for (int i = 0; i < supportProfileList.size(); ++i)
            if (i != skipIndex && supportProfileList.at(i) == candidate)
                taken = true;
        if (!taken)
            return candidate;
        candidate = name + '*' + QString::number(n);
    }
}

void SupportPara::setCurrSupportProfile(const QString& name)
{
    currSupportProfile = name;
    store->setSupportConfParaS(QStringLiteral("currSupportProfile"), name, true);
    emit currSupportProfile_Notify();
    emit currentSupportParaChange_Notify();
}

void SupportPara::changeMachineSlot()
{
    updateUI();
    expectProfile = currSupportProfile;
    emit supportProfileModel_Notify();
}

void SupportPara::loadProfileList_()
{
    QSet<QString> names;
    QString current;
    {
        QMutexLocker lock(&store->mutex);
        if (const Configuration* machine = store->currentMachineConf) {
            for (auto it = machine->values.constBegin(); it != machine->values.constEnd(); ++it) {
                const QString profile = profileOfKey(it.key());
                if (!profile.isEmpty())
                    names.insert(profile);
            }
            current = machine->values.value(QStringLiteral("currSupportProfile"));
        }
    }
    supportProfileList = names.values();
    std::sort(supportProfileList.begin(), supportProfileList.end());
    currSupportProfile = current;
    currSupportProfileIndex = supportProfileList.indexOf(current);
    expectProfile = currSupportProfile;
    emit supportProfileModel_Notify();
    emit currSupportProfile_Notify();
}

// ---------------------------------------------------------------- profiles

void SupportPara::addProfile(QString name, bool reload)
{
    name = uniqueProfileName(name, -1);
    if (name.isEmpty())
        name = uniqueProfileName(kNewProfileName, -1);
    {
        QMutexLocker lock(&store->mutex);
        if (Configuration* machine = store->currentMachineConf) {
            // The new profile starts from the values on show: the current
            // profile's own, else the printer's.
            for (auto it = supportProfileKeys.constBegin(); it != supportProfileKeys.constEnd(); ++it) {
                const QString& k = it.key();
                const QString own = profileKey(currSupportProfile, k);
                const QString source = machine->values.contains(own) ? own : k;
                if (machine->values.contains(source))
                    machine->values.insert(profileKey(name, k), machine->values.value(source));
            }
            machine->modified = true;
        }
    }
    supportProfileList.append(name);
    std::sort(supportProfileList.begin(), supportProfileList.end());
    currSupportProfileIndex = supportProfileList.indexOf(name);
    setCurrSupportProfile(name);
    expectProfile = currSupportProfile;
    if (reload)
        updateUI();
    emit supportProfileModel_Notify();
}

void SupportPara::deleteCurrentProfile()
{
    if (currSupportProfileIndex < 0 || currSupportProfileIndex >= supportProfileList.size())
        return;
    const QString prefix = kProfileMark + supportProfileList.at(currSupportProfileIndex) + kProfileMark;
    {
        QMutexLocker lock(&store->mutex);
        if (Configuration* machine = store->currentMachineConf) {
            const QStringList keys = machine->values.keys();
            for (const QString& key : keys)
                if (key.startsWith(prefix))
                    machine->values.remove(key);
            machine->modified = true;
        }
    }
    supportProfileList.removeAt(currSupportProfileIndex);
    if (currSupportProfileIndex >= supportProfileList.size())
        currSupportProfileIndex = supportProfileList.size() - 1;
    if (currSupportProfileIndex >= 0) {
        setCurrSupportProfile(supportProfileList.at(currSupportProfileIndex));
        expectProfile = currSupportProfile;
    }
    if (supportProfileList.isEmpty()) {
        setCurrSupportProfile(QStringLiteral("Default"));
        updateUI();
    }
    emit supportProfileModel_Notify();
    if (currSupportProfileIndex == 0) {
        updateUI();
        emit ViewStatePort::instance()->updateRequestSig();
    }
}

void SupportPara::renameCurrentProfile(QString newName)
{
    if (currSupportProfileIndex < 0 || currSupportProfileIndex >= supportProfileList.size())
        return;
    newName = uniqueProfileName(newName, currSupportProfileIndex);
    // An empty name would make the profile's keys those of no profile.
    if (newName.isEmpty())
        return;
    const QString oldPrefix = kProfileMark + supportProfileList.at(currSupportProfileIndex) + kProfileMark;
    const QString newPrefix = kProfileMark + newName + kProfileMark;
    if (oldPrefix != newPrefix) {
        QMutexLocker lock(&store->mutex);
        if (Configuration* machine = store->currentMachineConf) {
            const QStringList keys = machine->values.keys();
            for (const QString& key : keys) {
                if (!key.startsWith(oldPrefix))
                    continue;
                const QString value = machine->values.take(key);
                machine->values.insert(QString(key).replace(oldPrefix, newPrefix), value);
            }
            machine->modified = true;
        }
    }
    supportProfileList[currSupportProfileIndex] = newName;
    std::sort(supportProfileList.begin(), supportProfileList.end());
    currSupportProfileIndex = supportProfileList.indexOf(newName);
    setCurrSupportProfile(newName);
    expectProfile = newName;
    emit supportProfileModel_Notify();
}

void SupportPara::switchCurrentProfile(int index)
{
    if (index < 0 || index >= supportProfileList.size())
        return;
    if (currSupportProfileIndex >= 0 && currSupportProfileIndex < supportProfileList.size()
        && index == currSupportProfileIndex && currSupportProfile == supportProfileList.at(index))
        return;
    currSupportProfileIndex = index;
    setCurrSupportProfile(supportProfileList.at(index));
    updateUI();
    emit ViewStatePort::instance()->updateRequestSig();
}

void SupportPara::switchCurrentProfile(QString name)
{
    const int index = supportProfileList.indexOf(name);
    if (index >= 0)
        switchCurrentProfile(index);
}

void SupportPara::resetCurrentProfile()
{
    CommandRecorderPort::instance()->record(QStringLiteral("resetSupportPara"), QString(), true);
    {
        QMutexLocker lock(&store->mutex);
        Configuration* machine = store->currentMachineConf;
        if (machine && machine->parent) {
            for (auto it = supportProfileKeys.constBegin(); it != supportProfileKeys.constEnd(); ++it)
                if (machine->values.contains(it.key()))
                    machine->values.insert(profileKey(currSupportProfile, it.key()),
                                           machine->parent->values.value(it.key()));
            machine->modified = true;
        }
    }
    updateUI();
    emit ViewStatePort::instance()->updateRequestSig();
}

void SupportPara::doProfileOperation(QString operation)
{
    FileDialogPort* dialogs = FileDialogPort::instance();
    if (operation == QLatin1String("addProfile"))
        addProfile(currSupportProfile.isEmpty() ? kNewProfileName : currSupportProfile, true);
    else if (operation == QLatin1String("deleteProfile"))
        deleteCurrentProfile();
    else if (operation == QLatin1String("exportSingleProfile"))
        dialogs->show(QStringLiteral("export_weight_support_cfg"));
    else if (operation == QLatin1String("exportAllProfiles"))
        dialogs->show(QStringLiteral("export_all_support_profile_cfg"));
    else if (operation == QLatin1String("importProfile"))
        dialogs->show(QStringLiteral("import_weight_support_cfg"));
    else if (operation == QLatin1String("resetProfile"))
        resetCurrentProfile();
}

QHash<QString, int> SupportPara::allProfileKeys() const
{
    QHash<QString, int> keys;
    for (const QString& profile : supportProfileList)
        for (auto it = supportProfileKeys.constBegin(); it != supportProfileKeys.constEnd(); ++it)
            keys.insert(profileKey(profile, it.key()), 1);
    if (!keys.isEmpty())
        keys.insert(QStringLiteral("currSupportProfile"), 1);
    return keys;
}

// ------------------------------------------------------------------ resets

void SupportPara::resetCurrWeightConf()
{
    const QString inherit = store->getMachineConfParaS(QStringLiteral("__inherit"));
    if (!store->currentMachineConf)
        return;
    Configuration* source = store->findMachineConfByType(inherit);
    if (!source)
        return;
    const QString prefix = supportWeight + '_';
    auto sourceText = [&](const char* name) { return store->getMachineConfParaS(prefix + name, source); };
    auto sourceNumber = [&](const char* name) {
        const QString text = sourceText(name);
        return text == QLatin1String("undefined") ? 0.0f
                                                  : MachineParameterText::readFloat(prefix + name, text, source->filePath);
    };
    const char* const shapes[] = {"supportTouchTipShape",  "supportTipShape",    "supportMiddleShape",
                                  "supportMiddleSmallPillarShape", "supportBottomShape", "supportTouchTailShape",
                                  "raftShape"};
    const char* const numbers[] = {"supportTouchTipDiameter",
                                   "supportTipUpDiameter",
                                   "supportTipDownDiameter",
                                   "supportTipLength",
                                   "supportTipTouchDepth",
                                   "supportMiddleDiameter",
                                   "supportMiddleMaxConnectAngle",
                                   "supportMiddleSmallPillarDiameter",
                                   "supportMiddleSmallPillarUpperContactDepth",
                                   "supportMiddleSmallPillarLowerContactDepth",
                                   "supportBottomDiameter",
                                   "supportBottomThickness",
                                   "supportTouchTailDiameter",
                                   "supportTailTouchDepth"};
    const char* const raftNumbers[] = {"raftAngle", "raftHeight", "raftThickness", "raftAreaRatio"};
    // All or nothing: a printer type with unusable sizes changes nothing.
    for (const char* name : numbers)
        if (!accept_(name, sourceNumber(name), nullptr))
            return;
    for (const char* name : raftNumbers)
        if (!accept_(name, sourceNumber(name), nullptr))
            return;
    for (const char* name : shapes) {
        const QString text = sourceText(name);
        store->setSupportConfParaS(prefix + name, text == QLatin1String("undefined") ? QString() : text, true);
    }
    for (const char* name : numbers)
        store->setSupportConfParaF(prefix + name, sourceNumber(name));
    store->setSupportConfParaF(prefix + "supportTouchTailPoint", float(int(sourceNumber("supportTouchTailPoint"))));
    for (const char* name : raftNumbers)
        store->setSupportConfParaF(prefix + name, sourceNumber(name));
    loadWeightPreset();
}

void SupportPara::resetAutoSupportConf()
{
    const QString inherit = store->getMachineConfParaS(QStringLiteral("__inherit"));
    if (!store->currentMachineConf)
        return;
    Configuration* source = store->findMachineConfByType(inherit);
    if (!source)
        return;
    struct Entry
    {
        const char* name;
        double* number;
        bool* flag;
        void (SupportPara::*notify)();
    };
    const Entry entries[] = {
        {"supportDensity", &supportDensity, nullptr, &SupportPara::supportDensity_Notify},
        {"supportLengthMin", &supportLengthMin, nullptr, &SupportPara::supportLengthMin_Notify},
        {"autoSupportAngle", &autoSupportAngle, nullptr, &SupportPara::autoSupportAngle_Notify},
        {"touchTipDistance", &touchTipDistance, nullptr, &SupportPara::touchTipDistance_Notify},
        {"middleSupportDistance", &middleSupportDistance, nullptr, &SupportPara::middleSupportDistance_Notify},
        {"supportConnMinHeight", &supportConnMinHeight, nullptr, &SupportPara::supportConnMinHeight_Notify},
        {"supportCrossWidth", &supportCrossWidth, nullptr, &SupportPara::supportCrossWidth_Notify},
        {"supportCrossEnable", nullptr, &supportCrossEnable, &SupportPara::supportCrossEnable_Notify},
        {"supportInShellEnable", nullptr, &supportInShellEnable, &SupportPara::supportInShellEnable_Notify},
        {"minimalSupportCrossSpacingZ", &minimalSupportCrossSpacingZ, nullptr,
         &SupportPara::minimalSupportCrossSpacingZ_Notify},
        {"maximalSupportCrossSpacingXY", &maximalSupportCrossSpacingXY, nullptr,
         &SupportPara::maximalSupportCrossSpacingXY_Notify},
        {"supportMarginFromEdge", &supportMarginFromEdge, nullptr, &SupportPara::supportMarginFromEdge_Notify},
        {"supportSpacingFromModel", &supportSpacingFromModel, nullptr,
         &SupportPara::supportSpacingFromModel_Notify},
        {"supportMaxSmallPillarLength", &supportMaxSmallPillarLength, nullptr,
         &SupportPara::supportMaxSmallPillarLength_Notify},
        {"supportMaxOffsetFromContact", &supportMaxOffsetFromContact, nullptr,
         &SupportPara::supportMaxOffsetFromContact_Notify},
    };
    for (const Entry& e : entries)
        store->setSupportConfParaF(QLatin1String(e.name),
                                   store->getMachineConfParaF(QLatin1String(e.name), 0.0f, source));
    for (const Entry& e : entries) {
        const double value = store->getMachineConfParaF(QLatin1String(e.name), 10.0f);
        if (e.number)
            *e.number = value;
        else
            *e.flag = value != 0.0;
        emit(this->*e.notify)();
    }
}

// ------------------------------------------------------------------ files

void SupportPara::exportWeightSupportConf()
{
    FileDialogPort::instance()->show(QStringLiteral("export_weight_support_cfg"));
}

void SupportPara::exportAutoSupportConf()
{
    FileDialogPort::instance()->show(QStringLiteral("export_auto_support_cfg"));
}

void SupportPara::importWeightSupportConf()
{
    FileDialogPort::instance()->show(QStringLiteral("import_weight_support_cfg"));
}

void SupportPara::importAutoSupportConf()
{
    FileDialogPort::instance()->show(QStringLiteral("import_auto_support_cfg"));
}

bool SupportPara::checkParameterFile(const QString& path, const QHash<QString, int>& keys, QString* problem) const
{
    Configuration file;
    if (!file.load(path)) {
        if (problem)
            *problem = tr("The file %1 cannot be read.").arg(path);
        return false;
    }
    for (auto it = file.values.constBegin(); it != file.values.constEnd(); ++it) {
        if (!keys.contains(it.key()))
            continue;
        const QString name = parameterNameOf(it.key());
        if (isTextParameter(name))
            continue;
        bool ok = false;
        const double value = it.value().toDouble(&ok);
        if (!ok) {
            if (problem)
                *problem = tr("The support parameter %1 in %2 is no number: \"%3\".")
                               .arg(it.key(), path, it.value());
            return false;
        }
        QString refusal;
        if (!acceptableValue(name, value, &refusal)) {
            if (problem)
                *problem = tr("%1 (%2 in %3)").arg(refusal, it.key(), path);
            return false;
        }
    }
    return true;
}

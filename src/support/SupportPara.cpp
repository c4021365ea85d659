#include "support/SupportPara.h"

#include <QCoreApplication>

#include <cmath>

#include "core/ViewStatePort.h"
#include "settings/CommandRecorderPort.h"
#include "settings/ConfigSet.h"
#include "settings/MessagePort.h"
#include "support/SupportLog.h"

namespace {

unsigned objectNameCounter = 0;

// Canonical shape names, in the order the translation tables are filled.
const char* const kShapeNames[] = {
    QT_TRANSLATE_NOOP("SupportPara", "Sphere"),         QT_TRANSLATE_NOOP("SupportPara", "Cone"),
    QT_TRANSLATE_NOOP("SupportPara", "Cube"),           QT_TRANSLATE_NOOP("SupportPara", "Cylinder"),
    QT_TRANSLATE_NOOP("SupportPara", "Prism"),          QT_TRANSLATE_NOOP("SupportPara", "Pyramid"),
    QT_TRANSLATE_NOOP("SupportPara", "Skate"),          QT_TRANSLATE_NOOP("SupportPara", "Cross grid"),
    QT_TRANSLATE_NOOP("SupportPara", "Hexagonal grid"), QT_TRANSLATE_NOOP("SupportPara", "Bottom connected"),
    QT_TRANSLATE_NOOP("SupportPara", "None"),
};

using Notify = void (SupportParaValues::*)();

const char* const kWeightPrefixes[] = {"light_", "middle_", "heavy_"};

// The text stored for a number: six significant digits.
QString valueText(double value)
{
    return QStringLiteral("%1").arg(value, 0, 'g', 6);
}

// Sizes the part builders divide by or step with.
bool mustBePositive(const QString& name)
{
    return name.contains(QLatin1String("Diameter")) || name == QLatin1String("raftGridPolyLen")
           || name == QLatin1String("raftGridWidth");
}

} // namespace

SupportPara* SupportPara::getInstance()
{
    static SupportPara* instance = new SupportPara();
    return instance;
}

SupportPara::SupportPara() : store(ConfigSet::getInstance())
{
    ViewStatePort::instance();
    // Shapes read in the source language until a translation is installed.
    initShapeTrHash();
    connect(store, &ConfigSet::changeMachineSig, this, &SupportPara::reloadFromMachine_, Qt::DirectConnection);
    loadProfileList_();
    updateUI();
    // Connected after the first reload, so that objectName starts at "".
    connect(this, &SupportPara::supportParaChanged_Notify, this, &SupportPara::advanceObjectName_);
    fillKeySets_();
}

SupportPara::~SupportPara() = default;

void SupportPara::fillKeySets_()
{
    weightConfKeys.insert(QStringLiteral("supportWeight"), 1);
    for (const Field& f : fields()) {
        const QLatin1String name(f.name);
        if (f.scope == Scope::preset) {
            for (const char* prefix : kWeightPrefixes)
                weightConfKeys.insert(QLatin1String(prefix) + name, 1);
        } else if (f.scope == Scope::global && f.inFile) {
            autoSupportConfKeys.insert(name, 1);
        } else if (f.scope == Scope::profile) {
            // A profile carries the per-profile values.
            supportProfileKeys.insert(name, 1);
        }
    }
}

// ------------------------------------------------------------------ reloading

void SupportPara::reloadFromMachine_()
{
    loadProfileList_();
    updateUI();
}

void SupportPara::updateUI()
{
    supportWeight = store->getMachineConfParaS(QStringLiteral("supportWeight"));
    emit supportWeight_Notify();
    readScope_(Scope::global, QString());
    loadProfileValues_();
    loadWeightPreset();
    emit supportParaChanged_Notify();
}

void SupportPara::loadWeightPreset()
{
    readScope_(Scope::preset, supportWeight + '_');
    emit supportWeight_Notify();
    emit supportParaChanged_Notify();
}

void SupportPara::readScope_(Scope scope, const QString& prefix)
{
    for (const Field& f : fields()) {
        if (f.scope != scope)
            continue;
        const QString key = prefix + QLatin1String(f.name);
        const float byDefault = float(f.defaultValue);
        if (f.number)
            this->*f.number = store->getMachineConfParaF(key, byDefault);
        else if (f.flag) // read as a number, so "1.0" is on as well as "1"
            this->*f.flag = store->getMachineConfParaF(key, byDefault) != 0.0f;
        else if (f.shape)
            this->*f.shape = store->getMachineConfParaS(key);
        else
            this->*f.count = int(store->getMachineConfParaF(key, byDefault));
        emit(this->*f.notify)();
    }
}

// The current profile's own text, else the printer's value of the plain
// name; a value the builders could not use falls back to the default.
void SupportPara::loadProfileValues_()
{
    for (const Field& f : fields()) {
        if (f.scope != Scope::profile)
            continue;
        const QString name = QLatin1String(f.name);
        double value = f.defaultValue;
        for (const QString& key : {keyOf_(Scope::profile, name), name}) {
            bool ok = false;
            const double stored = store->getMachineConfParaS(key).toDouble(&ok);
            if (!ok)
                continue;
            if (acceptableValue(name, stored, nullptr))
                value = stored;
            else
                qCWarning(supportLog) << "SupportPara: the stored" << key << stored << "is not usable; the default"
                                      << f.defaultValue << "is used";
            break;
        }
        this->*f.number = value;
        emit(this->*f.notify)();
    }
}

void SupportPara::initShapeTrHash()
{
    shapeTrHash.clear();
    shapeUnTrHash.clear();
    for (const char* name : kShapeNames) {
        const QString shown = QCoreApplication::translate("SupportPara", name);
        shapeTrHash.insert(QLatin1String(name), shown);
        shapeUnTrHash.insert(shown, QLatin1String(name));
    }
}

void SupportPara::advanceObjectName_()
{
    objectNameText = QString::number(objectNameCounter);
    ++objectNameCounter;
    emit objectName_Notify();
}

void SupportPara::updateObjectName()
{
    advanceObjectName_();
}

void SupportPara::qmlSupportDisplayUpdate()
{
    emit supportParaChanged_Notify();
}

// ------------------------------------------------------------ interface state

void SupportPara::setSupportTabIndex(int value)
{
    supportTabIndex = value;
    emit supportTabIndex_Notify();
}

void SupportPara::setShowSupportParaWinVisibleCtrl(bool value)
{
    showSupportParaWinVisibleCtrl = value;
    emit showSupportParaWinVisibleCtrl_Notify();
}

void SupportPara::setLastSupportModelCenterFlag(bool value)
{
    lastSupportModelCenterFlag = value;
    emit lastSupportModelCenterFlag_Notify();
}

// ------------------------------------------------------------------ setters

QString SupportPara::keyOf_(Scope scope, const QString& name) const
{
    switch (scope) {
    case Scope::preset:
        return supportWeight + '_' + name;
    case Scope::profile:
        return QStringLiteral("&@") + currSupportProfile + QStringLiteral("&@") + name;
    case Scope::global:
        break;
    }
    return name;
}

bool SupportPara::acceptableValue(const QString& name, double value, QString* problem)
{
    if (!std::isfinite(value)) {
        if (problem)
            *problem = tr("The support parameter %1 must be a number; %2 was not taken.").arg(name).arg(value);
        return false;
    }
    if (mustBePositive(name) && !(value > 0.0)) {
        if (problem)
            *problem =
                tr("The support parameter %1 must be greater than 0; %2 was not taken.").arg(name).arg(value);
        return false;
    }
    return true;
}

bool SupportPara::accept_(const char* name, double value, Notify notify)
{
    QString problem;
    if (acceptableValue(QLatin1String(name), value, &problem))
        return true;
    qCWarning(supportLog) << "SupportPara:" << problem;
    MessagePort::instance()->showError(tr("Support parameters"), problem);
    // Bound views show the value that stays.
    if (notify)
        emit(this->*notify)();
    return false;
}

void SupportPara::setNumber_(const Field& field, float value)
{
    double& member = this->*field.number;
    const double widened = value;
    if (widened == member)
        return;
    if (!accept_(field.name, widened, field.notify))
        return;
    member = widened;
    const QString key = keyOf_(field.scope, QLatin1String(field.name));
    if (field.scope == Scope::profile)
        store->setSupportConfParaS(key, valueText(widened), true);
    else
        store->setSupportConfParaF(key, value);
    emit(this->*field.notify)();
    emit supportParaChanged_Notify();
}

void SupportPara::setFlag_(const Field& field, bool value)
{
    bool& member = this->*field.flag;
    if (value == member)
        return;
    member = value;
    store->setSupportConfParaF(QLatin1String(field.name), value ? 1.0f : 0.0f);
    emit(this->*field.notify)();
    emit supportParaChanged_Notify();
}

void SupportPara::setShape_(const Field& field, const QString& shownName)
{
    QString& member = this->*field.shape;
    const QString canonical = shapeUnTrHash.value(shownName);
    if (canonical.isEmpty() || canonical == member || retranslating)
        return;
    member = canonical;
    store->setSupportConfParaS(keyOf_(Scope::preset, QLatin1String(field.name)), canonical, true);
    emit(this->*field.notify)();
    emit supportParaChanged_Notify();
}

void SupportPara::set_supportWeight(QString weight)
{
    if (weight == supportWeight)
        return;
    supportWeight = weight;
    CommandRecorderPort::instance()->record(QStringLiteral("@setSupportWeight"), weight, true);
    store->setSupportConfParaS(QStringLiteral("supportWeight"), weight, false);
    loadWeightPreset();
    emit supportWeight_Notify();
    emit supportParaChanged_Notify();
}

void SupportPara::set_zLiftHeightInSupportMode(float value)
{
    const double widened = value;
    if (widened == zLiftHeightInSupportMode || !accept_("zLiftHeightInSupportMode", widened, nullptr))
        return;
    zLiftHeightInSupportMode = widened;
    store->setSupportConfParaF(QStringLiteral("zLiftHeightInSupportMode"), value);
    emit zLiftHeightInSupportMode_Sig(value);
    emit supportParaChanged_Notify();
}

void SupportPara::set_supportTouchTailPoint(int value)
{
    if (value == supportTouchTailPoint)
        return;
    supportTouchTailPoint = value;
    store->setSupportConfParaF(keyOf_(Scope::preset, QStringLiteral("supportTouchTailPoint")), float(value));
    emit supportTouchTailPoint_Notify();
    emit supportParaChanged_Notify();
}

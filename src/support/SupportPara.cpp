#include "support/SupportPara.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

#include "core/ViewStatePort.h"
#include "settings/CommandRecorderPort.h"
#include "settings/ConfigSet.h"
#include "settings/MessagePort.h"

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

using Notify = void (SupportPara::*)();

struct NumberField
{
    const char* name;
    double SupportPara::*member;
    Notify notify;
};

struct FlagField
{
    const char* name;
    bool SupportPara::*member;
    Notify notify;
};

struct ShapeField
{
    const char* name;
    QString SupportPara::*member;
    Notify notify;
};

// Global values read before the two cross flags, and after them.
const NumberField kGlobalNumbersFirst[] = {
    {"supportDensity", &SupportPara::supportDensity, &SupportPara::supportDensity_Notify},
    {"supportLengthMin", &SupportPara::supportLengthMin, &SupportPara::supportLengthMin_Notify},
    {"autoSupportAngle", &SupportPara::autoSupportAngle, &SupportPara::autoSupportAngle_Notify},
    {"touchTipDistance", &SupportPara::touchTipDistance, &SupportPara::touchTipDistance_Notify},
    {"middleSupportDistance", &SupportPara::middleSupportDistance, &SupportPara::middleSupportDistance_Notify},
    {"zLiftHeightInSupportMode", &SupportPara::zLiftHeightInSupportMode,
     &SupportPara::zLiftHeightInSupportMode_Notify},
    {"supportConnMinHeight", &SupportPara::supportConnMinHeight, &SupportPara::supportConnMinHeight_Notify},
    {"supportCrossWidth", &SupportPara::supportCrossWidth, &SupportPara::supportCrossWidth_Notify},
};

const FlagField kCrossFlags[] = {
    {"supportCrossEnable", &SupportPara::supportCrossEnable, &SupportPara::supportCrossEnable_Notify},
    {"supportInShellEnable", &SupportPara::supportInShellEnable, &SupportPara::supportInShellEnable_Notify},
};

const NumberField kGlobalNumbersSecond[] = {
    {"minimalSupportCrossSpacingZ", &SupportPara::minimalSupportCrossSpacingZ,
     &SupportPara::minimalSupportCrossSpacingZ_Notify},
    {"maximalSupportCrossSpacingXY", &SupportPara::maximalSupportCrossSpacingXY,
     &SupportPara::maximalSupportCrossSpacingXY_Notify},
    {"supportMarginFromEdge", &SupportPara::supportMarginFromEdge, &SupportPara::supportMarginFromEdge_Notify},
    {"supportSpacingFromModel", &SupportPara::supportSpacingFromModel,
     &SupportPara::supportSpacingFromModel_Notify},
    {"supportMaxSmallPillarLength", &SupportPara::supportMaxSmallPillarLength,
     &SupportPara::supportMaxSmallPillarLength_Notify},
    {"supportMaxOffsetFromContact", &SupportPara::supportMaxOffsetFromContact,
     &SupportPara::supportMaxOffsetFromContact_Notify},
};

const FlagField kEnhancedFlag = {"supportEnhancedAutomaticEnable", &SupportPara::supportEnhancedAutomaticEnable,
                                 &SupportPara::supportEnhancedAutomaticEnable_Notify};

const ShapeField kPresetShapes[] = {
    {"supportTouchTipShape", &SupportPara::supportTouchTipShape, &SupportPara::supportTouchTipShape_Notify},
    {"supportTipShape", &SupportPara::supportTipShape, &SupportPara::supportTipShape_Notify},
    {"supportMiddleShape", &SupportPara::supportMiddleShape, &SupportPara::supportMiddleShape_Notify},
    {"supportMiddleSmallPillarShape", &SupportPara::supportMiddleSmallPillarShape,
     &SupportPara::supportMiddleSmallPillarShape_Notify},
    {"supportBottomShape", &SupportPara::supportBottomShape, &SupportPara::supportBottomShape_Notify},
    {"supportTouchTailShape", &SupportPara::supportTouchTailShape, &SupportPara::supportTouchTailShape_Notify},
    {"raftShape", &SupportPara::raftShape, &SupportPara::raftShape_Notify},
};

// The preset numbers before the tail point count, and after it.
const NumberField kPresetNumbersFirst[] = {
    {"supportTouchTipDiameter", &SupportPara::supportTouchTipDiameter,
     &SupportPara::supportTouchTipDiameter_Notify},
    {"supportTipUpDiameter", &SupportPara::supportTipUpDiameter, &SupportPara::supportTipUpDiameter_Notify},
    {"supportTipDownDiameter", &SupportPara::supportTipDownDiameter, &SupportPara::supportTipDownDiameter_Notify},
    {"supportTipLength", &SupportPara::supportTipLength, &SupportPara::supportTipLength_Notify},
    {"supportTipTouchDepth", &SupportPara::supportTipTouchDepth, &SupportPara::supportTipTouchDepth_Notify},
    {"supportMiddleDiameter", &SupportPara::supportMiddleDiameter, &SupportPara::supportMiddleDiameter_Notify},
    {"supportMiddleDiameter2", &SupportPara::supportMiddleDiameter2, &SupportPara::supportMiddleDiameter2_Notify},
    {"supportMiddleMaxConnectAngle", &SupportPara::supportMiddleMaxConnectAngle,
     &SupportPara::supportMiddleMaxConnectAngle_Notify},
    {"supportMiddleSmallPillarDiameter", &SupportPara::supportMiddleSmallPillarDiameter,
     &SupportPara::supportMiddleSmallPillarDiameter_Notify},
    {"supportMiddleSmallPillarUpperContactDepth", &SupportPara::supportMiddleSmallPillarUpperContactDepth,
     &SupportPara::supportMiddleSmallPillarUpperContactDepth_Notify},
    {"supportMiddleSmallPillarLowerContactDepth", &SupportPara::supportMiddleSmallPillarLowerContactDepth,
     &SupportPara::supportMiddleSmallPillarLowerContactDepth_Notify},
    {"supportBottomDiameter", &SupportPara::supportBottomDiameter, &SupportPara::supportBottomDiameter_Notify},
    {"supportBottomThickness", &SupportPara::supportBottomThickness, &SupportPara::supportBottomThickness_Notify},
    {"supportTouchTailDiameter", &SupportPara::supportTouchTailDiameter,
     &SupportPara::supportTouchTailDiameter_Notify},
    {"supportTailTouchDepth", &SupportPara::supportTailTouchDepth, &SupportPara::supportTailTouchDepth_Notify},
};

const NumberField kPresetNumbersSecond[] = {
    {"raftAngle", &SupportPara::raftAngle, &SupportPara::raftAngle_Notify},
    {"raftHeight", &SupportPara::raftHeight, &SupportPara::raftHeight_Notify},
    {"raftThickness", &SupportPara::raftThickness, &SupportPara::raftThickness_Notify},
    {"raftAreaRatio", &SupportPara::raftAreaRatio, &SupportPara::raftAreaRatio_Notify},
};

struct ProfileField
{
    NumberField field;
    double defaultValue;
};

const ProfileField kProfileNumbers[] = {
    {{"supportCrossDiameter", &SupportPara::supportCrossDiameter, &SupportPara::supportCrossDiameter_Notify}, 0.8},
    {{"heightOfBoss", &SupportPara::heightOfBoss, &SupportPara::heightOfBoss_Notify}, 0.5},
    {{"diameterOfBossBottom", &SupportPara::diameterOfBossBottom, &SupportPara::diameterOfBossBottom_Notify}, 1.5},
    {{"raftGridPolyLen", &SupportPara::raftGridPolyLen, &SupportPara::raftGridPolyLen_Notify}, 2.0},
    {{"raftGridWidth", &SupportPara::raftGridWidth, &SupportPara::raftGridWidth_Notify}, 1.0},
    {{"distForkToHornEnd", &SupportPara::distForkToHornEnd, &SupportPara::distForkToHornEnd_Notify}, 2.0},
    {{"triggerHeightOfLowMidSupDiam", &SupportPara::triggerHeightOfLowMidSupDiam,
      &SupportPara::triggerHeightOfLowMidSupDiam_Notify},
     10.0},
    {{"modelBottomSupportDensity", &SupportPara::modelBottomSupportDensity,
      &SupportPara::modelBottomSupportDensity_Notify},
     50.0},
};

const char* const kWeightPrefixes[] = {"light_", "middle_", "heavy_"};

// The 27 preset names in the order of the weight-preset key set.
const char* const kPresetKeyNames[] = {
    "supportTouchTipShape",
    "supportTouchTipDiameter",
    "supportTipShape",
    "supportTipUpDiameter",
    "supportTipDownDiameter",
    "supportTipLength",
    "supportTipTouchDepth",
    "supportMiddleShape",
    "supportMiddleSmallPillarShape",
    "supportMiddleDiameter",
    "supportMiddleDiameter2",
    "supportMiddleMaxConnectAngle",
    "supportMiddleSmallPillarDiameter",
    "supportMiddleSmallPillarUpperContactDepth",
    "supportMiddleSmallPillarLowerContactDepth",
    "supportBottomShape",
    "supportBottomDiameter",
    "supportBottomThickness",
    "supportTouchTailShape",
    "supportTouchTailDiameter",
    "supportTailTouchDepth",
    "supportTouchTailPoint",
    "raftShape",
    "raftHeight",
    "raftAngle",
    "raftThickness",
    "raftAreaRatio",
};

const char* const kAutoSupportKeyNames[] = {
    "supportLengthMin",
    "supportDensity",
    "autoSupportAngle",
    "touchTipDistance",
    "middleSupportDistance",
    "supportConnMinHeight",
    "supportCrossWidth",
    "supportCrossEnable",
    "supportInShellEnable",
    "minimalSupportCrossSpacingZ",
    "maximalSupportCrossSpacingXY",
    "supportMarginFromEdge",
    "supportSpacingFromModel",
    "supportMaxSmallPillarLength",
    "supportMaxOffsetFromContact",
    "supportEnhancedAutomaticEnable",
};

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

SupportPara::SupportPara() : QObject(nullptr), store(ConfigSet::getInstance())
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
    for (const char* prefix : kWeightPrefixes)
        for (const char* name : kPresetKeyNames)
            weightConfKeys.insert(QLatin1String(prefix) + QLatin1String(name), 1);
    for (const char* name : kAutoSupportKeyNames)
        autoSupportConfKeys.insert(QLatin1String(name), 1);
    // A profile carries the per-profile values.
    for (const ProfileField& entry : kProfileNumbers)
        supportProfileKeys.insert(QLatin1String(entry.field.name), 1);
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
    auto readNumbers = [this](const auto& fields) {
        for (const NumberField& f : fields) {
            this->*f.member = store->getMachineConfParaF(QLatin1String(f.name), 10.0f);
            emit(this->*f.notify)();
        }
    };
    // Flags are read as numbers, so "1.0" is on as well as "1".
    auto readFlag = [this](const FlagField& f) {
        this->*f.member = store->getMachineConfParaF(QLatin1String(f.name), 0.0f) != 0.0f;
        emit(this->*f.notify)();
    };
    readNumbers(kGlobalNumbersFirst);
    for (const FlagField& f : kCrossFlags)
        readFlag(f);
    readNumbers(kGlobalNumbersSecond);
    readFlag(kEnhancedFlag);
    loadProfileValues_();
    loadWeightPreset();
    emit supportParaChanged_Notify();
}

void SupportPara::loadWeightPreset()
{
    const QString prefix = supportWeight + '_';
    for (const ShapeField& f : kPresetShapes) {
        this->*f.member = store->getMachineConfParaS(prefix + QLatin1String(f.name));
        emit(this->*f.notify)();
    }
    for (const NumberField& f : kPresetNumbersFirst) {
        this->*f.member = store->getMachineConfParaF(prefix + QLatin1String(f.name), 10.0f);
        emit(this->*f.notify)();
    }
    supportTouchTailPoint = int(store->getMachineConfParaF(prefix + QStringLiteral("supportTouchTailPoint"), 10.0f));
    emit supportTouchTailPoint_Notify();
    for (const NumberField& f : kPresetNumbersSecond) {
        this->*f.member = store->getMachineConfParaF(prefix + QLatin1String(f.name), 10.0f);
        emit(this->*f.notify)();
    }
    emit supportWeight_Notify();
    emit supportParaChanged_Notify();
}

// The current profile's own text, else the printer's value of the plain
// name; a value the builders could not use falls back to the default.
void SupportPara::loadProfileValues_()
{
    for (const ProfileField& entry : kProfileNumbers) {
        const QString name = QLatin1String(entry.field.name);
        double value = entry.defaultValue;
        for (const QString& key : {keyOf_(Scope::profile, name), name}) {
            bool ok = false;
            const double stored = store->getMachineConfParaS(key).toDouble(&ok);
            if (!ok)
                continue;
            if (acceptableValue(name, stored, nullptr))
                value = stored;
            else
                qWarning() << "SupportPara: the stored" << key << stored << "is not usable; the default"
                           << entry.defaultValue << "is used";
            break;
        }
        this->*entry.field.member = value;
        emit(this->*entry.field.notify)();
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
    qWarning() << "SupportPara:" << problem;
    MessagePort::instance()->showError(tr("Support parameters"), problem);
    // Bound views show the value that stays.
    if (notify)
        emit(this->*notify)();
    return false;
}

void SupportPara::setNumber_(Scope scope, const char* name, double& member, Notify notify, float value)
{
    const double widened = value;
    if (widened == member)
        return;
    if (!accept_(name, widened, notify))
        return;
    member = widened;
    const QString key = keyOf_(scope, QLatin1String(name));
    if (scope == Scope::profile)
        store->setSupportConfParaS(key, valueText(widened), true);
    else
        store->setSupportConfParaF(key, value);
    emit(this->*notify)();
    emit supportParaChanged_Notify();
}

void SupportPara::setFlag_(const char* name, bool& member, Notify notify, bool value)
{
    if (value == member)
        return;
    member = value;
    store->setSupportConfParaF(QLatin1String(name), value ? 1.0f : 0.0f);
    emit(this->*notify)();
    emit supportParaChanged_Notify();
}

void SupportPara::setShape_(const char* name, QString& member, Notify notify, const QString& shownName)
{
    const QString canonical = shapeUnTrHash.value(shownName);
    if (canonical.isEmpty() || canonical == member || retranslating)
        return;
    member = canonical;
    store->setSupportConfParaS(keyOf_(Scope::preset, QLatin1String(name)), canonical, true);
    emit(this->*notify)();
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

#define SUPPORT_NUMBER_SETTER(scope, name)                                                                   \
    void SupportPara::set_##name(float value)                                                                \
    {                                                                                                        \
        setNumber_(Scope::scope, #name, name, &SupportPara::name##_Notify, value);                          \
    }

SUPPORT_NUMBER_SETTER(global, supportDensity)
SUPPORT_NUMBER_SETTER(global, supportLengthMin)
SUPPORT_NUMBER_SETTER(global, autoSupportAngle)
SUPPORT_NUMBER_SETTER(global, touchTipDistance)
SUPPORT_NUMBER_SETTER(global, middleSupportDistance)
SUPPORT_NUMBER_SETTER(global, supportConnMinHeight)
SUPPORT_NUMBER_SETTER(global, supportCrossWidth)
SUPPORT_NUMBER_SETTER(global, minimalSupportCrossSpacingZ)
SUPPORT_NUMBER_SETTER(global, maximalSupportCrossSpacingXY)
SUPPORT_NUMBER_SETTER(global, supportMarginFromEdge)
SUPPORT_NUMBER_SETTER(global, supportSpacingFromModel)
SUPPORT_NUMBER_SETTER(global, supportMaxSmallPillarLength)
SUPPORT_NUMBER_SETTER(global, supportMaxOffsetFromContact)

SUPPORT_NUMBER_SETTER(profile, supportCrossDiameter)
SUPPORT_NUMBER_SETTER(profile, heightOfBoss)
SUPPORT_NUMBER_SETTER(profile, diameterOfBossBottom)
SUPPORT_NUMBER_SETTER(profile, raftGridPolyLen)
SUPPORT_NUMBER_SETTER(profile, raftGridWidth)
SUPPORT_NUMBER_SETTER(profile, distForkToHornEnd)
SUPPORT_NUMBER_SETTER(profile, triggerHeightOfLowMidSupDiam)
SUPPORT_NUMBER_SETTER(profile, modelBottomSupportDensity)

SUPPORT_NUMBER_SETTER(preset, supportMiddleDiameter2)
SUPPORT_NUMBER_SETTER(preset, supportTouchTipDiameter)
SUPPORT_NUMBER_SETTER(preset, supportTipUpDiameter)
SUPPORT_NUMBER_SETTER(preset, supportTipDownDiameter)
SUPPORT_NUMBER_SETTER(preset, supportTipLength)
SUPPORT_NUMBER_SETTER(preset, supportTipTouchDepth)
SUPPORT_NUMBER_SETTER(preset, supportMiddleDiameter)
SUPPORT_NUMBER_SETTER(preset, supportMiddleMaxConnectAngle)
SUPPORT_NUMBER_SETTER(preset, supportMiddleSmallPillarDiameter)
SUPPORT_NUMBER_SETTER(preset, supportMiddleSmallPillarUpperContactDepth)
SUPPORT_NUMBER_SETTER(preset, supportMiddleSmallPillarLowerContactDepth)
SUPPORT_NUMBER_SETTER(preset, supportBottomDiameter)
SUPPORT_NUMBER_SETTER(preset, supportBottomThickness)
SUPPORT_NUMBER_SETTER(preset, supportTouchTailDiameter)
SUPPORT_NUMBER_SETTER(preset, supportTailTouchDepth)
SUPPORT_NUMBER_SETTER(preset, raftAngle)
SUPPORT_NUMBER_SETTER(preset, raftHeight)
SUPPORT_NUMBER_SETTER(preset, raftThickness)
SUPPORT_NUMBER_SETTER(preset, raftAreaRatio)

#undef SUPPORT_NUMBER_SETTER

// The lift announces its value instead of its notify signal.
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

void SupportPara::set_supportCrossEnable(bool value)
{
    setFlag_("supportCrossEnable", supportCrossEnable, &SupportPara::supportCrossEnable_Notify, value);
}

void SupportPara::set_supportInShellEnable(bool value)
{
    setFlag_("supportInShellEnable", supportInShellEnable, &SupportPara::supportInShellEnable_Notify, value);
}

void SupportPara::set_supportEnhancedAutomaticEnable(bool value)
{
    setFlag_("supportEnhancedAutomaticEnable", supportEnhancedAutomaticEnable,
             &SupportPara::supportEnhancedAutomaticEnable_Notify, value);
}

#define SUPPORT_SHAPE_SETTER(name)                                                                           \
    void SupportPara::set_##name(QString shownName)                                                          \
    {                                                                                                        \
        setShape_(#name, name, &SupportPara::name##_Notify, shownName);                                      \
    }

SUPPORT_SHAPE_SETTER(supportTouchTipShape)
SUPPORT_SHAPE_SETTER(supportTipShape)
SUPPORT_SHAPE_SETTER(supportMiddleShape)
SUPPORT_SHAPE_SETTER(supportMiddleSmallPillarShape)
SUPPORT_SHAPE_SETTER(supportBottomShape)
SUPPORT_SHAPE_SETTER(supportTouchTailShape)
SUPPORT_SHAPE_SETTER(raftShape)

#undef SUPPORT_SHAPE_SETTER

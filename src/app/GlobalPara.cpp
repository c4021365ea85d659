#include "app/GlobalPara.h"

#include "app/LanguageSel.h"
#include "app/TranslationFolders.h"
#include "platform/PcInfo.h"
#include "platform/ProcessList.h"
#include "settings/ConfigSet.h"
#include "settings/MessagePort.h"
#include "support/SupportPara.h"
#include "view/WindowOpPara.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

namespace {
const char* const kBackupPrefix = "__autosave__";
const char* const kBackupSuffix = ".volmirax";

// Share of the physical memory the program may use before it warns.
float allowedMemoryRatio()
{
    float ratio = ConfigSet::getInstance()->getGlobalConfParaF(QStringLiteral("allowedPhysicalMemoryRatio"), 0.85f);
    if (!(ratio > 0.2f))
        ratio = 0.2f;
    return ratio > 1.0f ? 1.0f : ratio;
}
} // namespace

GlobalPara* GlobalPara::getInstance()
{
    static GlobalPara* instance = new GlobalPara();
    return instance;
}

GlobalPara::GlobalPara()
{
    updateUI();
    // Only for naming and searching: the setting itself keeps what the user chose.
    if (!QFileInfo(autosavePath).isDir())
        autosavePath = ConfigSet::getInstance()->getPath(1);
    ConfigSet* store = ConfigSet::getInstance();
    connect(store, &ConfigSet::changeMachineSig, this, &GlobalPara::updateUI);
    connect(store, &ConfigSet::globalConfChangedSig, this, &GlobalPara::followAutosavePathSetting_);
    connect(&backupTimer, &QTimer::timeout, this, &GlobalPara::autoSaveProjectSlot);
    connect(this, &GlobalPara::autosaveInterval_Notify, this, &GlobalPara::autosaveInterval_slot);
    // Direct, so the backup is gone before the store writes its files.
    connect(store, &ConfigSet::beforeConfSaveSig, this, &GlobalPara::beforeConfSaveSlot, Qt::DirectConnection);
    autosaveInterval_slot();
    if (!bEnableDesktopThumbnail)
        enableDesktopThumbnail(false);
}

void GlobalPara::storeNumber_(const QString& key, float value)
{
    ConfigSet::getInstance()->setGlobalConfParaF(key, value);
}

void GlobalPara::storeText_(const QString& key, const QString& value)
{
    ConfigSet::getInstance()->setGlobalConfParaS(key, value);
}

// ---------------------------------------------------------------- properties

void GlobalPara::setDigEmptyShellWidth(float value)
{
    digEmptyShellWidth = value;
    storeNumber_(QStringLiteral("digEmptyShellWidth"), float(value));
    emit digEmptyShellWidth_Notify();
}

void GlobalPara::setDigEmptyShellAccuracy(float value)
{
    digEmptyShellAccuracy = value;
    storeNumber_(QStringLiteral("digEmptyShellAccuracy"), float(value));
    emit digEmptyShellAccuracy_Notify();
}

void GlobalPara::setDigEmptyShellOuter(int value)
{
    digEmptyShellOuter = value;
    storeNumber_(QStringLiteral("digEmptyShellOuter"), float(value));
    emit digEmptyShellOuter_Notify();
}

void GlobalPara::setDigHoleType(int value)
{
    digHoleType = value;
    storeNumber_(QStringLiteral("digHoleType"), float(value));
    emit digHoleType_Notify();
}

void GlobalPara::setDigHoleSize(float value)
{
    digHoleSize = value;
    storeNumber_(QStringLiteral("digHoleSize"), float(value));
    emit digHoleSize_Notify();
}

void GlobalPara::setDigHoleMaxDepth(float value)
{
    digHoleMaxDepth = value;
    storeNumber_(QStringLiteral("digHoleMaxDepth"), float(value));
    emit digHoleMaxDepth_Notify();
}

void GlobalPara::setDigHoleKeepHole(bool value)
{
    digHoleKeepHole = value;
    storeNumber_(QStringLiteral("digHoleKeepHole"), value ? 1.0f : 0.0f);
    emit digHoleKeepHole_Notify();
}

void GlobalPara::setFirstUseRepairModule(bool value)
{
    firstUseRepairModule = value;
    storeNumber_(QStringLiteral("firstUseRepairModule"), value ? 1.0f : 0.0f);
    emit firstUseRepairModule_Notify();
}

void GlobalPara::setHollowAnimationEnable(bool value)
{
    hollowAnimationEnable = value;
    storeNumber_(QStringLiteral("hollowAnimationEnable"), value ? 1.0f : 0.0f);
    emit hollowAnimationEnable_Notify();
}

void GlobalPara::setHollowFillEnable(bool value)
{
    hollowFillEnable = value;
    storeNumber_(QStringLiteral("hollowFillEnable"), value ? 1.0f : 0.0f);
    emit hollowFillEnable_Notify();
}

void GlobalPara::setCutKeepOrignalModel(bool value)
{
    cutKeepOrignalModel = value;
    storeNumber_(QStringLiteral("cutKeepOrignalModel"), value ? 1.0f : 0.0f);
    emit cutKeepOrignalModel_Notify();
}

void GlobalPara::setEditBrushType(int value)
{
    editBrushType = value;
    storeNumber_(QStringLiteral("editBrushType"), float(value));
    emit editBrushType_Notify();
}

void GlobalPara::setEditBrushSize(float value)
{
    editBrushSize = value;
    storeNumber_(QStringLiteral("editBrushSize"), float(value));
    emit editBrushSize_Notify();
}

void GlobalPara::setEditBrushHeight(float value)
{
    editBrushHeight = value;
    storeNumber_(QStringLiteral("editBrushHeight"), float(value));
    emit editBrushHeight_Notify();
}

void GlobalPara::setEditTriSize(float value)
{
    editTriSize = value;
    storeNumber_(QStringLiteral("editTriSize"), float(value));
    emit editTriSize_Notify();
}

void GlobalPara::setEditBrushPop(bool value)
{
    editBrushPop = value;
    storeNumber_(QStringLiteral("editBrushPop"), value ? 1.0f : 0.0f);
    emit editBrushPop_Notify();
}

void GlobalPara::setEnableFeedBack(bool value)
{
    enableFeedBack = value;
    storeNumber_(QStringLiteral("enableFeedBack"), value ? 1.0f : 0.0f);
    emit enableFeedBack_Notify();
}

void GlobalPara::setTeethLabel(const QString& value)
{
    teethLabel = value;
    storeText_(QStringLiteral("teethLabel"), value);
    emit teethLabel_Notify();
}

void GlobalPara::setTeethLabelHeight(const QString& value)
{
    teethLabelHeight = value;
    storeText_(QStringLiteral("teethLabelHeight"), value);
    emit teethLabelHeight_Notify();
}

void GlobalPara::setBLayoutPlatformPlacement(bool value)
{
    bLayoutPlatformPlacement = value;
    storeNumber_(QStringLiteral("bLayoutPlatformPlacement"), value ? 1.0f : 0.0f);
    emit bLayoutPlatformPlacement_Notify();
}

void GlobalPara::setLayoutPlatformOffsetLeft(float value)
{
    layoutPlatformOffsetLeft = value;
    storeNumber_(QStringLiteral("layoutPlatformOffsetLeft"), float(value));
    emit layoutPlatformOffsetLeft_Notify();
}

void GlobalPara::setLayoutPlatformOffsetRight(float value)
{
    layoutPlatformOffsetRight = value;
    storeNumber_(QStringLiteral("layoutPlatformOffsetRight"), float(value));
    emit layoutPlatformOffsetRight_Notify();
}

void GlobalPara::setLayoutPlatformOffsetTop(float value)
{
    layoutPlatformOffsetTop = value;
    storeNumber_(QStringLiteral("layoutPlatformOffsetTop"), float(value));
    emit layoutPlatformOffsetTop_Notify();
}

void GlobalPara::setLayoutPlatformOffsetBottom(float value)
{
    layoutPlatformOffsetBottom = value;
    storeNumber_(QStringLiteral("layoutPlatformOffsetBottom"), float(value));
    emit layoutPlatformOffsetBottom_Notify();
}

void GlobalPara::setLayoutSpacing(float value)
{
    layoutSpacing = value;
    storeNumber_(QStringLiteral("layoutSpacing"), float(value));
    emit layoutSpacing_Notify();
}

void GlobalPara::setBLayoutFixRotationAngle(bool value)
{
    bLayoutFixRotationAngle = value;
    storeNumber_(QStringLiteral("bLayoutFixRotationAngle"), value ? 1.0f : 0.0f);
    emit bLayoutFixRotationAngle_Notify();
}

void GlobalPara::setLayoutFixRotationAngle(float value)
{
    layoutFixRotationAngle = value;
    storeNumber_(QStringLiteral("layoutFixRotationAngle"), float(value));
    emit layoutFixRotationAngle_Notify();
}

void GlobalPara::setLayoutStrategy(int value)
{
    layoutStrategy = value;
    storeNumber_(QStringLiteral("layoutStrategy"), float(value));
    emit layoutStrategy_Notify();
}

void GlobalPara::setLayoutTryCnt(int value)
{
    layoutTryCnt = value;
    storeNumber_(QStringLiteral("layoutTryCnt"), float(value));
    emit layoutTryCnt_Notify();
}

void GlobalPara::setDigHolePerspective(int value)
{
    digHolePerspective = value;
    storeNumber_(QStringLiteral("digHolePerspective"), float(value));
    emit digHolePerspective_Notify();
}

void GlobalPara::setDigHoleConsecutive(bool value)
{
    digHoleConsecutive = value;
    storeNumber_(QStringLiteral("digHoleConsecutive"), value ? 1.0f : 0.0f);
    emit digHoleConsecutive_Notify();
}

void GlobalPara::setAutosaveInterval(float value)
{
    autosaveInterval = value;
    storeNumber_(QStringLiteral("autosaveInterval"), float(value));
    emit autosaveInterval_Notify();
}

void GlobalPara::setSupportHiddenAngle(float value)
{
    supportHiddenAngle = value;
    storeNumber_(QStringLiteral("supportHiddenAngle"), float(value));
    emit supportHiddenAngle_Notify();
}

void GlobalPara::setAutosavePath(const QString& value)
{
    autosavePath = value;
    storeText_(QStringLiteral("autosavePath"), value);
    emit autosavePath_Notify();
}

void GlobalPara::followAutosavePathSetting_(const QString& key, const QString& value)
{
    if (key != QLatin1String("autosavePath") || value == autosavePath)
        return;
    autosavePath = value;
    emit autosavePath_Notify();
}

void GlobalPara::setBForceGraphicsCompatibility(bool value)
{
    bForceGraphicsCompatibility = value;
    storeNumber_(QStringLiteral("bForceGraphicsCompatibility"), value ? 1.0f : 0.0f);
    emit bForceGraphicsCompatibility_Notify();
}

void GlobalPara::setBEnableDesktopThumbnail(bool value)
{
    bEnableDesktopThumbnail = value;
    storeNumber_(QStringLiteral("bEnableDesktopThumbnail"), value ? 1.0f : 0.0f);
    emit bEnableDesktopThumbnail_Notify();
}

void GlobalPara::setBEnableSupportModelCenter(bool value)
{
    bEnableSupportModelCenter = value;
    storeNumber_(QStringLiteral("bEnableSupportModelCenter"), value ? 1.0f : 0.0f);
    emit bEnableSupportModelCenter_Notify();
}

void GlobalPara::setHideMidAndBottomSupportFlag(bool value)
{
    hideMidAndBottomSupportFlag = value;
    emit hideMidAndBottomSupportFlag_Notify();
}

void GlobalPara::setCaculateVolumeWhenSlicing(bool value)
{
    caculateVolumeWhenSlicing = value;
    storeNumber_(QStringLiteral("caculateVolumeWhenSlicing"), value ? 1.0f : 0.0f);
    emit caculateVolumeWhenSlicing_Notify();
}

void GlobalPara::setPlatformGridSpacing(float value)
{
    platformGridSpacing = value;
    storeNumber_(QStringLiteral("platformGridSpacing"), float(value));
    emit platformGridSpacing_Notify();
}

void GlobalPara::setPlatformGridWidth(float value)
{
    platformGridWidth = value;
    storeNumber_(QStringLiteral("platformGridWidth"), float(value));
    emit platformGridWidth_Notify();
}

void GlobalPara::setSlicerScreenshotView(int value)
{
    slicerScreenshotView = value;
    storeNumber_(QStringLiteral("slicerScreenshotView"), float(value));
    emit slicerScreenshotView_Notify();
}

void GlobalPara::setGif_interval_10ms(float value)
{
    gif_interval_10ms = value;
    storeNumber_(QStringLiteral("gif_interval_10ms"), float(value));
    emit gif_interval_10ms_Notify();
}

void GlobalPara::setGif_totalTime_10ms(float value)
{
    gif_totalTime_10ms = value;
    storeNumber_(QStringLiteral("gif_totalTime_10ms"), float(value));
    emit gif_totalTime_10ms_Notify();
}

void GlobalPara::setGraphicsQuality(const QString& value)
{
    graphicsQuality = value;
    storeText_(QStringLiteral("graphicsQuality"), value);
    emit graphicsQuality_Notify();
}

void GlobalPara::setNetSendTimeout(int value)
{
    netSendTimeout = value;
    storeNumber_(QStringLiteral("netSendTimeout"), float(value));
    emit netSendTimeout_Notify();
}

void GlobalPara::setNetSendTimeoutCount(int value)
{
    netSendTimeoutCount = value;
    storeNumber_(QStringLiteral("netSendTimeoutCount"), float(value));
    emit netSendTimeoutCount_Notify();
}

void GlobalPara::setNetSendCheckFileFlag(bool value)
{
    netSendCheckFileFlag = value;
    storeNumber_(QStringLiteral("netSendCheckFileFlag"), value ? 1.0f : 0.0f);
    emit netSendCheckFileFlag_Notify();
}

void GlobalPara::setLanguageName(const QString& value)
{
    languageName = value;
    storeText_(QStringLiteral("languageName"), value);
    switchLanguage(value);
}

void GlobalPara::storeLanguageName(const QString& code)
{
    languageName = code;
    storeText_(QStringLiteral("languageName"), code);
}

void GlobalPara::updateUI()
{
    ConfigSet* store = ConfigSet::getInstance();
    digEmptyShellWidth = store->getGlobalConfParaF(QStringLiteral("digEmptyShellWidth"), 10);
    emit digEmptyShellWidth_Notify();
    digEmptyShellAccuracy = store->getGlobalConfParaF(QStringLiteral("digEmptyShellAccuracy"), 10);
    emit digEmptyShellAccuracy_Notify();
    digEmptyShellOuter = int(store->getGlobalConfParaF(QStringLiteral("digEmptyShellOuter"), 10));
    emit digEmptyShellOuter_Notify();
    digHoleType = int(store->getGlobalConfParaF(QStringLiteral("digHoleType"), 10));
    emit digHoleType_Notify();
    digHoleSize = store->getGlobalConfParaF(QStringLiteral("digHoleSize"), 10);
    emit digHoleSize_Notify();
    digHoleMaxDepth = store->getGlobalConfParaF(QStringLiteral("digHoleMaxDepth"), 10);
    emit digHoleMaxDepth_Notify();
    digHoleKeepHole = store->getGlobalConfParaF(QStringLiteral("digHoleKeepHole"), 0) != 0.0f;
    emit digHoleKeepHole_Notify();
    firstUseRepairModule = store->getGlobalConfParaF(QStringLiteral("firstUseRepairModule"), 0) != 0.0f;
    emit firstUseRepairModule_Notify();
    hollowAnimationEnable = store->getGlobalConfParaF(QStringLiteral("hollowAnimationEnable"), 0) != 0.0f;
    emit hollowAnimationEnable_Notify();
    hollowFillEnable = store->getGlobalConfParaF(QStringLiteral("hollowFillEnable"), 0) != 0.0f;
    emit hollowFillEnable_Notify();
    cutKeepOrignalModel = store->getGlobalConfParaF(QStringLiteral("cutKeepOrignalModel"), 0) != 0.0f;
    emit cutKeepOrignalModel_Notify();
    editBrushType = int(store->getGlobalConfParaF(QStringLiteral("editBrushType"), 10));
    emit editBrushType_Notify();
    editBrushSize = store->getGlobalConfParaF(QStringLiteral("editBrushSize"), 10);
    emit editBrushSize_Notify();
    editTriSize = store->getGlobalConfParaF(QStringLiteral("editTriSize"), 10);
    emit editTriSize_Notify();
    editBrushHeight = store->getGlobalConfParaF(QStringLiteral("editBrushHeight"), 10);
    emit editBrushHeight_Notify();
    editBrushPop = store->getGlobalConfParaF(QStringLiteral("editBrushPop"), 0) != 0.0f;
    emit editBrushPop_Notify();
    enableFeedBack = store->getGlobalConfParaF(QStringLiteral("enableFeedBack"), 0) != 0.0f;
    emit enableFeedBack_Notify();
    bLayoutPlatformPlacement = store->getGlobalConfParaF(QStringLiteral("bLayoutPlatformPlacement"), 0) != 0.0f;
    emit bLayoutPlatformPlacement_Notify();
    languageName = store->getGlobalConfParaS(QStringLiteral("languageName"), LanguageSel::defaultLanguage());
    emit languageName_Notify();
    teethLabel = store->getGlobalConfParaS(QStringLiteral("teethLabel"), QStringLiteral("label"));
    emit teethLabel_Notify();
    teethLabelHeight = store->getGlobalConfParaS(QStringLiteral("teethLabelHeight"), QStringLiteral("1"));
    emit teethLabelHeight_Notify();
    gif_interval_10ms = store->getGlobalConfParaF(QStringLiteral("gif_interval_10ms"), 10);
    emit gif_interval_10ms_Notify();
    gif_totalTime_10ms = store->getGlobalConfParaF(QStringLiteral("gif_totalTime_10ms"), 10);
    emit gif_totalTime_10ms_Notify();
    layoutPlatformOffsetLeft = store->getGlobalConfParaF(QStringLiteral("layoutPlatformOffsetLeft"), 10);
    emit layoutPlatformOffsetLeft_Notify();
    layoutPlatformOffsetRight = store->getGlobalConfParaF(QStringLiteral("layoutPlatformOffsetRight"), 10);
    emit layoutPlatformOffsetRight_Notify();
    layoutPlatformOffsetTop = store->getGlobalConfParaF(QStringLiteral("layoutPlatformOffsetTop"), 10);
    emit layoutPlatformOffsetTop_Notify();
    layoutPlatformOffsetBottom = store->getGlobalConfParaF(QStringLiteral("layoutPlatformOffsetBottom"), 10);
    emit layoutPlatformOffsetBottom_Notify();
    layoutSpacing = store->getGlobalConfParaF(QStringLiteral("layoutSpacing"), 10);
    emit layoutSpacing_Notify();
    bLayoutFixRotationAngle = store->getGlobalConfParaF(QStringLiteral("bLayoutFixRotationAngle"), 0) != 0.0f;
    emit bLayoutFixRotationAngle_Notify();
    layoutFixRotationAngle = store->getGlobalConfParaF(QStringLiteral("layoutFixRotationAngle"), 10);
    emit layoutFixRotationAngle_Notify();
    layoutStrategy = int(store->getGlobalConfParaF(QStringLiteral("layoutStrategy"), 10));
    emit layoutStrategy_Notify();
    layoutTryCnt = int(store->getGlobalConfParaF(QStringLiteral("layoutTryCnt"), 10));
    emit layoutTryCnt_Notify();
    digHolePerspective = int(store->getGlobalConfParaF(QStringLiteral("digHolePerspective"), 10));
    emit digHolePerspective_Notify();
    autosaveInterval = store->getGlobalConfParaF(QStringLiteral("autosaveInterval"), 10);
    emit autosaveInterval_Notify();
    supportHiddenAngle = store->getGlobalConfParaF(QStringLiteral("supportHiddenAngle"), 10);
    emit supportHiddenAngle_Notify();
    autosavePath = store->getGlobalConfParaS(QStringLiteral("autosavePath"), QString());
    emit autosavePath_Notify();
    bForceGraphicsCompatibility = store->getGlobalConfParaF(QStringLiteral("bForceGraphicsCompatibility"), 0) != 0.0f;
    emit bForceGraphicsCompatibility_Notify();
    bEnableDesktopThumbnail = store->getGlobalConfParaF(QStringLiteral("bEnableDesktopThumbnail"), 0) != 0.0f;
    emit bEnableDesktopThumbnail_Notify();
    caculateVolumeWhenSlicing = store->getGlobalConfParaF(QStringLiteral("caculateVolumeWhenSlicing"), 0) != 0.0f;
    emit caculateVolumeWhenSlicing_Notify();
    bEnableSupportModelCenter = store->getGlobalConfParaF(QStringLiteral("bEnableSupportModelCenter"), 0) != 0.0f;
    emit bEnableSupportModelCenter_Notify();
    netSendCheckFileFlag = store->getGlobalConfParaF(QStringLiteral("netSendCheckFileFlag"), 0) != 0.0f;
    emit netSendCheckFileFlag_Notify();
    platformGridSpacing = store->getGlobalConfParaF(QStringLiteral("platformGridSpacing"), 10);
    emit platformGridSpacing_Notify();
    platformGridWidth = store->getGlobalConfParaF(QStringLiteral("platformGridWidth"), 10);
    emit platformGridWidth_Notify();
    graphicsQuality = store->getGlobalConfParaS(QStringLiteral("graphicsQuality"), QString());
    emit graphicsQuality_Notify();
    slicerScreenshotView = int(store->getGlobalConfParaF(QStringLiteral("slicerScreenshotView"), 0));
    emit slicerScreenshotView_Notify();
    netSendTimeout = int(store->getGlobalConfParaF(QStringLiteral("netSendTimeout"), 5000));
    emit netSendTimeout_Notify();
    netSendTimeoutCount = int(store->getGlobalConfParaF(QStringLiteral("netSendTimeoutCount"), 3));
    emit netSendTimeoutCount_Notify();
}

// ---------------------------------------------------------------- backup

void GlobalPara::autosaveInterval_slot()
{
    const float milliseconds = autosaveInterval * 60.0f * 1000.0f;
    backupTimer.setInterval(int(milliseconds));
    if (autosaveInterval > 0.0f)
        backupTimer.start();
    else
        backupTimer.stop();
}

void GlobalPara::autoSaveProjectSlot()
{
    if (projectModified) {
        // The suffix picks the project writer; it runs on the job thread.
        WindowOpPara::getInstance()->saveFile(autosaveFilePath(autosavePath, false), nullptr, nullptr, false, false);
        projectModified = false;
    }
    autosaveInterval_slot();
}

void GlobalPara::beforeConfSaveSlot()
{
    QFile::remove(autosaveFilePath(autosavePath, false));
}

QString GlobalPara::existingFolderOr_(const QString& folder, const QString& fallback)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QDir::cleanPath(folder);
    return QDir::cleanPath(fallback);
}

QString GlobalPara::autosaveFilePath(const QString& folder, bool orphan) const
{
    ConfigSet* store = ConfigSet::getInstance();
    if (orphan)
        return orphanBackupIn_(existingFolderOr_(folder, store->getPath(ConfigSet::configFolderKind)));
    const QString name = QStringLiteral("%1%2%3")
                             .arg(QLatin1String(kBackupPrefix))
                             .arg(QCoreApplication::applicationPid())
                             .arg(QLatin1String(kBackupSuffix));
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QDir::cleanPath(folder) + QLatin1Char('/') + name;
    return store->getPath(ConfigSet::configFolderKind, name);
}

QString GlobalPara::orphanBackupIn_(const QString& folder) const
{
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kBackupSuffix)}, QDir::Files, QDir::Unsorted);
    bool listed = false;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QStringList running = ProcessList::idsOfProgram(program, &listed);
    // Without the process list no backup can be told from that of a running
    // instance, and taking one would move another instance's backup away.
    if (!listed)
        return QString();
    for (const QString& id : running)
        qDebug() << "process " << program << id;
    const QString prefix = QLatin1String(kBackupPrefix);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QString id = name.mid(prefix.size()).section(QLatin1Char('.'), 0, 0);
        qDebug() << "id " << id;
        if (!running.contains(id))
            return folder + QLatin1Char('/') + name;
    }
    return QString();
}

bool GlobalPara::isAutosaveDialogVisible() const
{
    const QString path = autosaveFilePath(autosavePath, true);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// ---------------------------------------------------------------- language

void GlobalPara::switchLanguage(const QString& code)
{
    qDebug() << "===========================" << code << TranslationFolders::resourceFolder();
    const bool wasInstalled = translator && QCoreApplication::removeTranslator(translator);
    if (!translator)
        translator = new QTranslator(this);
    QString file = TranslationFolders::find(code + QStringLiteral(".qm"));
    if (file.isEmpty())
        file = TranslationFolders::find(QStringLiteral("en.qm"));
    if (file.isEmpty() || !translator->load(file)) {
        // The interface goes back to its source texts (English, which needs
        // no file); texts already on screen are translated again only when a
        // translation was taken away.
        if (wasInstalled)
            retranslate_();
        return;
    }
    QCoreApplication::installTranslator(translator);
    retranslate_();
}

void GlobalPara::retranslate_()
{
    // Shape selectors report their new texts while the interface is
    // translated again; the support parameters ignore them meanwhile.
    SupportPara* support = SupportPara::getInstance();
    support->initShapeTrHash();
    support->retranslating = true;
    emit retranslateSig();
    support->retranslating = false;
    support->updateUI();
}

// ---------------------------------------------------------------- thumbnails

void GlobalPara::enableDesktopThumbnail(bool b)
{
    bEnableDesktopThumbnail = b;
    storeNumber_(QStringLiteral("bEnableDesktopThumbnail"), b ? 1.0f : 0.0f);
    emit bEnableDesktopThumbnail_Notify();
    // No thumbnail handler exists for this system's desktops: the choice is
    // only stored.
}

// ---------------------------------------------------------------- memory

void GlobalPara::memoryMonitorSlot()
{
    const float available = float(PcInfo::getAvailablePhysicalMemory_MB());
    const float total = float(PcInfo::getSystemPhysicalMemory_MB());
    const float used = 1.0f - available / total;
    if (used > allowedMemoryRatio()) {
        if (memoryWarningCounter != 0 && memoryWarningCounter < 61) {
            ++memoryWarningCounter;
            return;
        }
        MessagePort::instance()->showInfo(
            tr("Memory Limit Warning!"),
            tr("The used memory has reached the maximum allowable use. To ensure the stable use of the software, "
               "please keep the software running under the state less than the maximum memory usage setting value."),
            [this](void*) { memoryMonitorTimer.start(); }, nullptr);
        memoryMonitorTimer.stop();
        memoryWarningCounter = 1;
        return;
    }
    if (memoryWarningCounter != 0)
        memoryWarningCounter = 1;
}

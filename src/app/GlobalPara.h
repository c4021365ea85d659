#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "settings/GlobalParaPort.h"

class QTranslator;

// Program-wide settings shown to QML as typed properties. Each property
// mirrors one key of the global settings and every write goes straight to
// the store (the values themselves live in GlobalParaPort, where the lower
// layers read them). Beside the properties: the automatic project backup and
// the search for the backup of a run that did not end normally, the switch of
// the interface language and a memory-use check. One per process, created on
// first use on the GUI thread.
class GlobalPara : public GlobalParaPort
{
    Q_OBJECT
    Q_PROPERTY(float digEmptyShellWidth READ getDigEmptyShellWidth WRITE setDigEmptyShellWidth NOTIFY
                   digEmptyShellWidth_Notify)
    Q_PROPERTY(float digEmptyShellAccuracy READ getDigEmptyShellAccuracy WRITE setDigEmptyShellAccuracy NOTIFY
                   digEmptyShellAccuracy_Notify)
    Q_PROPERTY(int digEmptyShellOuter READ getDigEmptyShellOuter WRITE setDigEmptyShellOuter NOTIFY
                   digEmptyShellOuter_Notify)
    Q_PROPERTY(int digHoleType READ getDigHoleType WRITE setDigHoleType NOTIFY digHoleType_Notify)
    Q_PROPERTY(float digHoleSize READ getDigHoleSize WRITE setDigHoleSize NOTIFY digHoleSize_Notify)
    Q_PROPERTY(float digHoleMaxDepth READ getDigHoleMaxDepth WRITE setDigHoleMaxDepth NOTIFY digHoleMaxDepth_Notify)
    Q_PROPERTY(bool digHoleKeepHole READ getDigHoleKeepHole WRITE setDigHoleKeepHole NOTIFY digHoleKeepHole_Notify)
    Q_PROPERTY(bool firstUseRepairModule READ getFirstUseRepairModule WRITE setFirstUseRepairModule NOTIFY
                   firstUseRepairModule_Notify)
    Q_PROPERTY(bool hollowAnimationEnable READ getHollowAnimationEnable WRITE setHollowAnimationEnable NOTIFY
                   hollowAnimationEnable_Notify)
    Q_PROPERTY(bool hollowFillEnable READ getHollowFillEnable WRITE setHollowFillEnable NOTIFY hollowFillEnable_Notify)
    Q_PROPERTY(bool cutKeepOrignalModel READ getCutKeepOrignalModel WRITE setCutKeepOrignalModel NOTIFY
                   cutKeepOrignalModel_Notify)
    Q_PROPERTY(int editBrushType READ getEditBrushType WRITE setEditBrushType NOTIFY editBrushType_Notify)
    Q_PROPERTY(float editBrushSize READ getEditBrushSize WRITE setEditBrushSize NOTIFY editBrushSize_Notify)
    Q_PROPERTY(float editBrushHeight READ getEditBrushHeight WRITE setEditBrushHeight NOTIFY editBrushHeight_Notify)
    Q_PROPERTY(float editTriSize READ getEditTriSize WRITE setEditTriSize NOTIFY editTriSize_Notify)
    Q_PROPERTY(bool editBrushPop READ getEditBrushPop WRITE setEditBrushPop NOTIFY editBrushPop_Notify)
    Q_PROPERTY(QString languageName READ getLanguageName WRITE setLanguageName NOTIFY languageName_Notify)
    Q_PROPERTY(bool enableFeedBack READ getEnableFeedBack WRITE setEnableFeedBack NOTIFY enableFeedBack_Notify)
    Q_PROPERTY(QString teethLabel READ getTeethLabel WRITE setTeethLabel NOTIFY teethLabel_Notify)
    Q_PROPERTY(QString teethLabelHeight READ getTeethLabelHeight WRITE setTeethLabelHeight NOTIFY
                   teethLabelHeight_Notify)
    Q_PROPERTY(bool bLayoutPlatformPlacement READ getBLayoutPlatformPlacement WRITE setBLayoutPlatformPlacement NOTIFY
                   bLayoutPlatformPlacement_Notify)
    Q_PROPERTY(float layoutPlatformOffsetLeft READ getLayoutPlatformOffsetLeft WRITE setLayoutPlatformOffsetLeft NOTIFY
                   layoutPlatformOffsetLeft_Notify)
    Q_PROPERTY(float layoutPlatformOffsetRight READ getLayoutPlatformOffsetRight WRITE
                   setLayoutPlatformOffsetRight NOTIFY layoutPlatformOffsetRight_Notify)
    Q_PROPERTY(float layoutPlatformOffsetTop READ getLayoutPlatformOffsetTop WRITE setLayoutPlatformOffsetTop NOTIFY
                   layoutPlatformOffsetTop_Notify)
    Q_PROPERTY(float layoutPlatformOffsetBottom READ getLayoutPlatformOffsetBottom WRITE
                   setLayoutPlatformOffsetBottom NOTIFY layoutPlatformOffsetBottom_Notify)
    Q_PROPERTY(float layoutSpacing READ getLayoutSpacing WRITE setLayoutSpacing NOTIFY layoutSpacing_Notify)
    Q_PROPERTY(bool bLayoutFixRotationAngle READ getBLayoutFixRotationAngle WRITE setBLayoutFixRotationAngle NOTIFY
                   bLayoutFixRotationAngle_Notify)
    Q_PROPERTY(float layoutFixRotationAngle READ getLayoutFixRotationAngle WRITE setLayoutFixRotationAngle NOTIFY
                   layoutFixRotationAngle_Notify)
    Q_PROPERTY(int layoutStrategy READ getLayoutStrategy WRITE setLayoutStrategy NOTIFY layoutStrategy_Notify)
    Q_PROPERTY(int layoutTryCnt READ getLayoutTryCnt WRITE setLayoutTryCnt NOTIFY layoutTryCnt_Notify)
    Q_PROPERTY(int digHolePerspective READ getDigHolePerspective WRITE setDigHolePerspective NOTIFY
                   digHolePerspective_Notify)
    Q_PROPERTY(bool digHoleConsecutive READ getDigHoleConsecutive WRITE setDigHoleConsecutive NOTIFY
                   digHoleConsecutive_Notify)
    Q_PROPERTY(float autosaveInterval READ getAutosaveInterval WRITE setAutosaveInterval NOTIFY autosaveInterval_Notify)
    Q_PROPERTY(float supportHiddenAngle READ getSupportHiddenAngle WRITE setSupportHiddenAngle NOTIFY
                   supportHiddenAngle_Notify)
    Q_PROPERTY(QString autosavePath READ getAutosavePath WRITE setAutosavePath NOTIFY autosavePath_Notify)
    Q_PROPERTY(bool bForceGraphicsCompatibility READ getBForceGraphicsCompatibility WRITE
                   setBForceGraphicsCompatibility NOTIFY bForceGraphicsCompatibility_Notify)
    Q_PROPERTY(bool bEnableDesktopThumbnail READ getBEnableDesktopThumbnail WRITE setBEnableDesktopThumbnail NOTIFY
                   bEnableDesktopThumbnail_Notify)
    Q_PROPERTY(bool bEnableSupportModelCenter READ getBEnableSupportModelCenter WRITE
                   setBEnableSupportModelCenter NOTIFY bEnableSupportModelCenter_Notify)
    Q_PROPERTY(bool hideMidAndBottomSupportFlag READ getHideMidAndBottomSupportFlag WRITE
                   setHideMidAndBottomSupportFlag NOTIFY hideMidAndBottomSupportFlag_Notify)
    Q_PROPERTY(bool caculateVolumeWhenSlicing READ getCaculateVolumeWhenSlicing WRITE
                   setCaculateVolumeWhenSlicing NOTIFY caculateVolumeWhenSlicing_Notify)
    Q_PROPERTY(float platformGridSpacing READ getPlatformGridSpacing WRITE setPlatformGridSpacing NOTIFY
                   platformGridSpacing_Notify)
    Q_PROPERTY(float platformGridWidth READ getPlatformGridWidth WRITE setPlatformGridWidth NOTIFY
                   platformGridWidth_Notify)
    Q_PROPERTY(int slicerScreenshotView READ getSlicerScreenshotView WRITE setSlicerScreenshotView NOTIFY
                   slicerScreenshotView_Notify)
    Q_PROPERTY(float gif_interval_10ms READ getGif_interval_10ms WRITE setGif_interval_10ms NOTIFY
                   gif_interval_10ms_Notify)
    Q_PROPERTY(float gif_totalTime_10ms READ getGif_totalTime_10ms WRITE setGif_totalTime_10ms NOTIFY
                   gif_totalTime_10ms_Notify)
    Q_PROPERTY(QString graphicsQuality READ getGraphicsQuality WRITE setGraphicsQuality NOTIFY graphicsQuality_Notify)
    Q_PROPERTY(int netSendTimeout READ getNetSendTimeout WRITE setNetSendTimeout NOTIFY netSendTimeout_Notify)
    Q_PROPERTY(int netSendTimeoutCount READ getNetSendTimeoutCount WRITE setNetSendTimeoutCount NOTIFY
                   netSendTimeoutCount_Notify)
    Q_PROPERTY(bool netSendCheckFileFlag READ getNetSendCheckFileFlag WRITE setNetSendCheckFileFlag NOTIFY
                   netSendCheckFileFlag_Notify)
public:
    static GlobalPara* getInstance();

    void setDigEmptyShellWidth(float value);
    void setDigEmptyShellAccuracy(float value);
    void setDigEmptyShellOuter(int value);
    void setDigHoleType(int value);
    void setDigHoleSize(float value);
    void setDigHoleMaxDepth(float value);
    void setDigHoleKeepHole(bool value);
    void setFirstUseRepairModule(bool value);
    void setHollowAnimationEnable(bool value);
    void setHollowFillEnable(bool value);
    void setCutKeepOrignalModel(bool value);
    void setEditBrushType(int value);
    void setEditBrushSize(float value);
    void setEditBrushHeight(float value);
    void setEditTriSize(float value);
    void setEditBrushPop(bool value);
    void setLanguageName(const QString& value);
    void setEnableFeedBack(bool value);
    void setTeethLabel(const QString& value);
    void setTeethLabelHeight(const QString& value);
    void setBLayoutPlatformPlacement(bool value);
    void setLayoutPlatformOffsetLeft(float value);
    void setLayoutPlatformOffsetRight(float value);
    void setLayoutPlatformOffsetTop(float value);
    void setLayoutPlatformOffsetBottom(float value);
    void setLayoutSpacing(float value);
    void setBLayoutFixRotationAngle(bool value);
    void setLayoutFixRotationAngle(float value);
    void setLayoutStrategy(int value);
    void setLayoutTryCnt(int value);
    void setDigHolePerspective(int value);
    void setDigHoleConsecutive(bool value);
    void setAutosaveInterval(float value);
    void setSupportHiddenAngle(float value);
    void setAutosavePath(const QString& value);
    void setBForceGraphicsCompatibility(bool value);
    void setBEnableDesktopThumbnail(bool value);
    void setBEnableSupportModelCenter(bool value);
    void setHideMidAndBottomSupportFlag(bool value);
    void setCaculateVolumeWhenSlicing(bool value);
    void setPlatformGridSpacing(float value);
    void setPlatformGridWidth(float value);
    void setSlicerScreenshotView(int value);
    void setGif_interval_10ms(float value);
    void setGif_totalTime_10ms(float value);
    void setGraphicsQuality(const QString& value);
    void setNetSendTimeout(int value);
    void setNetSendTimeoutCount(int value);
    void setNetSendCheckFileFlag(bool value);

    // The language code the interface uses, stored without announcing it:
    // the language list switches right after and tells its views itself.
    void storeLanguageName(const QString& code);

    // This run's backup (orphan false), or the backup of a run of this
    // program that no longer runs (orphan true; empty when there is none).
    // A folder that is not an existing directory stands for the
    // configuration folder.
    QString autosaveFilePath(const QString& folder, bool orphan) const;

    // Loads the translation of the code (English when it has none), installs
    // it and has the interface translated again.
    void switchLanguage(const QString& code);

    Q_INVOKABLE bool isAutosaveDialogVisible() const;
    Q_INVOKABLE void enableDesktopThumbnail(bool b);

    // Ticks every autosaveInterval minutes while that is positive.
    QTimer backupTimer;
    // The timer that re-arms the memory check after a warning was closed.
    QTimer memoryMonitorTimer;

public slots:
    // Re-reads every persisted property from the global settings.
    void updateUI();
    void autoSaveProjectSlot();
    void autosaveInterval_slot();
    // Deletes this run's backup: a run that ends normally leaves none behind.
    void beforeConfSaveSlot();
    void memoryMonitorSlot();

signals:
    void digEmptyShellWidth_Notify();
    void digEmptyShellAccuracy_Notify();
    void digEmptyShellOuter_Notify();
    void digHoleType_Notify();
    void digHoleSize_Notify();
    void digHoleMaxDepth_Notify();
    void digHoleKeepHole_Notify();
    void firstUseRepairModule_Notify();
    void hollowAnimationEnable_Notify();
    void hollowFillEnable_Notify();
    void cutKeepOrignalModel_Notify();
    void editBrushType_Notify();
    void editBrushSize_Notify();
    void editBrushHeight_Notify();
    void editTriSize_Notify();
    void editBrushPop_Notify();
    void languageName_Notify();
    void enableFeedBack_Notify();
    void teethLabel_Notify();
    void teethLabelHeight_Notify();
    void bLayoutPlatformPlacement_Notify();
    void layoutPlatformOffsetLeft_Notify();
    void layoutPlatformOffsetRight_Notify();
    void layoutPlatformOffsetTop_Notify();
    void layoutPlatformOffsetBottom_Notify();
    void layoutSpacing_Notify();
    void bLayoutFixRotationAngle_Notify();
    void layoutFixRotationAngle_Notify();
    void layoutStrategy_Notify();
    void layoutTryCnt_Notify();
    void digHolePerspective_Notify();
    void digHoleConsecutive_Notify();
    void autosaveInterval_Notify();
    void supportHiddenAngle_Notify();
    void autosavePath_Notify();
    void bForceGraphicsCompatibility_Notify();
    void bEnableDesktopThumbnail_Notify();
    void bEnableSupportModelCenter_Notify();
    void hideMidAndBottomSupportFlag_Notify();
    void caculateVolumeWhenSlicing_Notify();
    void platformGridSpacing_Notify();
    void platformGridWidth_Notify();
    void slicerScreenshotView_Notify();
    void gif_interval_10ms_Notify();
    void gif_totalTime_10ms_Notify();
    void netSendTimeout_Notify();
    void netSendTimeoutCount_Notify();
    void netSendCheckFileFlag_Notify();

private:
    GlobalPara();

    // The backup folder is also chosen through the file dialog, which writes
    // the setting only: the backup must follow it at once.
    void followAutosavePathSetting_(const QString& key, const QString& value);
    void storeNumber_(const QString& key, float value);
    void storeText_(const QString& key, const QString& value);
    static QString existingFolderOr_(const QString& folder, const QString& fallback);
    // Announces a new translation, with the support shape names renewed.
    void retranslate_();
    QString orphanBackupIn_(const QString& folder) const;

    QTranslator* translator = nullptr;
    int memoryWarningCounter = 0;
};

#pragma once

#include <QObject>
#include <QString>

// The program-wide settings that the layers below the window read, with the
// signals they listen to. The settings facade (GlobalPara) derives from it,
// fills the values from the global settings and is installed at start-up;
// until then the defaults below hold.
class GlobalParaPort : public QObject
{
    Q_OBJECT
public:
    static GlobalParaPort* instance();
    static void install(GlobalParaPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(GlobalParaPort* (*maker)());

    ~GlobalParaPort() override;

    float getDigEmptyShellWidth() const { return digEmptyShellWidth; }
    float getDigEmptyShellAccuracy() const { return digEmptyShellAccuracy; }
    int getDigEmptyShellOuter() const { return digEmptyShellOuter; }
    int getDigHoleType() const { return digHoleType; }
    float getDigHoleSize() const { return digHoleSize; }
    float getDigHoleMaxDepth() const { return digHoleMaxDepth; }
    bool getDigHoleKeepHole() const { return digHoleKeepHole; }
    bool getFirstUseRepairModule() const { return firstUseRepairModule; }
    bool getHollowAnimationEnable() const { return hollowAnimationEnable; }
    bool getHollowFillEnable() const { return hollowFillEnable; }
    bool getCutKeepOrignalModel() const { return cutKeepOrignalModel; }
    int getEditBrushType() const { return editBrushType; }
    float getEditBrushSize() const { return editBrushSize; }
    float getEditBrushHeight() const { return editBrushHeight; }
    float getEditTriSize() const { return editTriSize; }
    bool getEditBrushPop() const { return editBrushPop; }
    QString getLanguageName() const { return languageName; }
    bool getEnableFeedBack() const { return enableFeedBack; }
    QString getTeethLabel() const { return teethLabel; }
    QString getTeethLabelHeight() const { return teethLabelHeight; }
    bool getBLayoutPlatformPlacement() const { return bLayoutPlatformPlacement; }
    float getLayoutPlatformOffsetLeft() const { return layoutPlatformOffsetLeft; }
    float getLayoutPlatformOffsetRight() const { return layoutPlatformOffsetRight; }
    float getLayoutPlatformOffsetTop() const { return layoutPlatformOffsetTop; }
    float getLayoutPlatformOffsetBottom() const { return layoutPlatformOffsetBottom; }
    float getLayoutSpacing() const { return layoutSpacing; }
    bool getBLayoutFixRotationAngle() const { return bLayoutFixRotationAngle; }
    float getLayoutFixRotationAngle() const { return layoutFixRotationAngle; }
    int getLayoutStrategy() const { return layoutStrategy; }
    int getLayoutTryCnt() const { return layoutTryCnt; }
    int getDigHolePerspective() const { return digHolePerspective; }
    bool getDigHoleConsecutive() const { return digHoleConsecutive; }
    float getAutosaveInterval() const { return autosaveInterval; }
    float getSupportHiddenAngle() const { return supportHiddenAngle; }
    QString getAutosavePath() const { return autosavePath; }
    bool getBForceGraphicsCompatibility() const { return bForceGraphicsCompatibility; }
    bool getBEnableDesktopThumbnail() const { return bEnableDesktopThumbnail; }
    bool getBEnableSupportModelCenter() const { return bEnableSupportModelCenter; }
    bool getHideMidAndBottomSupportFlag() const { return hideMidAndBottomSupportFlag; }
    bool getCaculateVolumeWhenSlicing() const { return caculateVolumeWhenSlicing; }
    float getPlatformGridSpacing() const { return platformGridSpacing; }
    float getPlatformGridWidth() const { return platformGridWidth; }
    int getSlicerScreenshotView() const { return slicerScreenshotView; }
    float getGif_interval_10ms() const { return gif_interval_10ms; }
    float getGif_totalTime_10ms() const { return gif_totalTime_10ms; }
    QString getGraphicsQuality() const { return graphicsQuality; }
    int getNetSendTimeout() const { return netSendTimeout; }
    int getNetSendTimeoutCount() const { return netSendTimeoutCount; }
    bool getNetSendCheckFileFlag() const { return netSendCheckFileFlag; }

    // The project changed since the last automatic backup.
    bool projectModified = false;

signals:
    void graphicsQuality_Notify();
    // A new translation is installed: texts are to be translated again.
    void retranslateSig();

protected:
    float digEmptyShellWidth = 10;
    float digEmptyShellAccuracy = 10;
    int digEmptyShellOuter = 10;
    int digHoleType = 10;
    float digHoleSize = 10;
    float digHoleMaxDepth = 10;
    bool digHoleKeepHole = false;
    bool firstUseRepairModule = false;
    bool hollowAnimationEnable = false;
    bool hollowFillEnable = false;
    bool cutKeepOrignalModel = false;
    int editBrushType = 10;
    float editBrushSize = 10;
    float editBrushHeight = 10;
    float editTriSize = 10;
    bool editBrushPop = false;
    QString languageName;
    bool enableFeedBack = false;
    QString teethLabel = QStringLiteral("label");
    QString teethLabelHeight = QStringLiteral("1");
    bool bLayoutPlatformPlacement = false;
    float layoutPlatformOffsetLeft = 10;
    float layoutPlatformOffsetRight = 10;
    float layoutPlatformOffsetTop = 10;
    float layoutPlatformOffsetBottom = 10;
    float layoutSpacing = 10;
    bool bLayoutFixRotationAngle = false;
    float layoutFixRotationAngle = 10;
    int layoutStrategy = 10;
    int layoutTryCnt = 10;
    int digHolePerspective = 10;
    bool digHoleConsecutive = true;
    float autosaveInterval = 10;
    float supportHiddenAngle = 10;
    QString autosavePath;
    bool bForceGraphicsCompatibility = false;
    bool bEnableDesktopThumbnail = false;
    bool bEnableSupportModelCenter = false;
    bool hideMidAndBottomSupportFlag = false;
    bool caculateVolumeWhenSlicing = false;
    float platformGridSpacing = 10;
    float platformGridWidth = 10;
    int slicerScreenshotView = 0;
    float gif_interval_10ms = 10;
    float gif_totalTime_10ms = 10;
    QString graphicsQuality;
    int netSendTimeout = 5000;
    int netSendTimeoutCount = 3;
    bool netSendCheckFileFlag = false;
};

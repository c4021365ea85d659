#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/SupportParaPort.h"

class ConfigSet;

// The parameters of support structures, mirrored from the current printer's
// configuration: global values under their own names, three weight presets
// ("light", "middle", "heavy") under "<weight>_<name>", and eight values per
// named support profile under "&@<profile>&@<name>". Every change is written
// back to the printer (and recorded as a command); a printer change reloads
// everything.
//
// One process-wide object, created on first use on the GUI thread, which is
// also the only thread that writes it. Support builders read the public
// members directly, the automatic generator from its worker threads too (a
// change cancels such a run instead of being fenced here).
class SupportPara : public QObject, public SupportParaPort
{
    Q_OBJECT
    Q_PROPERTY(QString objectName READ getObjectName NOTIFY objectName_Notify)
    Q_PROPERTY(int supportTabIndex READ getSupportTabIndex WRITE setSupportTabIndex NOTIFY supportTabIndex_Notify)
    Q_PROPERTY(QString supportWeight READ getSupportWeight NOTIFY supportWeight_Notify)
    Q_PROPERTY(double supportDensity READ getSupportDensity NOTIFY supportDensity_Notify)
    Q_PROPERTY(double supportLengthMin READ getSupportLengthMin NOTIFY supportLengthMin_Notify)
    Q_PROPERTY(double autoSupportAngle READ getAutoSupportAngle NOTIFY autoSupportAngle_Notify)
    Q_PROPERTY(double touchTipDistance READ getTouchTipDistance NOTIFY touchTipDistance_Notify)
    Q_PROPERTY(double middleSupportDistance READ getMiddleSupportDistance NOTIFY middleSupportDistance_Notify)
    Q_PROPERTY(double zLiftHeightInSupportMode READ getZLiftHeightInSupportMode NOTIFY
                   zLiftHeightInSupportMode_Notify)
    Q_PROPERTY(double supportConnMinHeight READ getSupportConnMinHeight NOTIFY supportConnMinHeight_Notify)
    Q_PROPERTY(double supportCrossWidth READ getSupportCrossWidth NOTIFY supportCrossWidth_Notify)
    Q_PROPERTY(bool supportCrossEnable READ getSupportCrossEnable NOTIFY supportCrossEnable_Notify)
    Q_PROPERTY(bool supportInShellEnable READ getSupportInShellEnable NOTIFY supportInShellEnable_Notify)
    Q_PROPERTY(double minimalSupportCrossSpacingZ READ getMinimalSupportCrossSpacingZ NOTIFY
                   minimalSupportCrossSpacingZ_Notify)
    Q_PROPERTY(double maximalSupportCrossSpacingXY READ getMaximalSupportCrossSpacingXY NOTIFY
                   maximalSupportCrossSpacingXY_Notify)
    Q_PROPERTY(double supportMarginFromEdge READ getSupportMarginFromEdge NOTIFY supportMarginFromEdge_Notify)
    Q_PROPERTY(double supportSpacingFromModel READ getSupportSpacingFromModel NOTIFY
                   supportSpacingFromModel_Notify)
    Q_PROPERTY(double supportMaxSmallPillarLength READ getSupportMaxSmallPillarLength NOTIFY
                   supportMaxSmallPillarLength_Notify)
    Q_PROPERTY(double supportMaxOffsetFromContact READ getSupportMaxOffsetFromContact NOTIFY
                   supportMaxOffsetFromContact_Notify)
    Q_PROPERTY(double supportMiddleDiameter2 READ getSupportMiddleDiameter2 WRITE set_supportMiddleDiameter2 NOTIFY
                   supportMiddleDiameter2_Notify)
    Q_PROPERTY(QString supportTouchTipShape READ getSupportTouchTipShape NOTIFY supportTouchTipShape_Notify)
    Q_PROPERTY(QString supportTipShape READ getSupportTipShape NOTIFY supportTipShape_Notify)
    Q_PROPERTY(QString supportMiddleShape READ getSupportMiddleShape NOTIFY supportMiddleShape_Notify)
    Q_PROPERTY(QString supportMiddleSmallPillarShape READ getSupportMiddleSmallPillarShape NOTIFY
                   supportMiddleSmallPillarShape_Notify)
    Q_PROPERTY(QString supportBottomShape READ getSupportBottomShape NOTIFY supportBottomShape_Notify)
    Q_PROPERTY(QString supportTouchTailShape READ getSupportTouchTailShape NOTIFY supportTouchTailShape_Notify)
    Q_PROPERTY(QString raftShape READ getRaftShape NOTIFY raftShape_Notify)
    Q_PROPERTY(double supportTouchTipDiameter READ getSupportTouchTipDiameter WRITE set_supportTouchTipDiameter NOTIFY
                   supportTouchTipDiameter_Notify)
    Q_PROPERTY(double supportTipUpDiameter READ getSupportTipUpDiameter WRITE set_supportTipUpDiameter NOTIFY
                   supportTipUpDiameter_Notify)
    Q_PROPERTY(double supportTipDownDiameter READ getSupportTipDownDiameter WRITE set_supportTipDownDiameter NOTIFY
                   supportTipDownDiameter_Notify)
    Q_PROPERTY(double supportTipLength READ getSupportTipLength NOTIFY supportTipLength_Notify)
    Q_PROPERTY(double supportTipTouchDepth READ getSupportTipTouchDepth WRITE set_supportTipTouchDepth NOTIFY
                   supportTipTouchDepth_Notify)
    Q_PROPERTY(double supportMiddleDiameter READ getSupportMiddleDiameter WRITE set_supportMiddleDiameter NOTIFY
                   supportMiddleDiameter_Notify)
    Q_PROPERTY(double supportMiddleMaxConnectAngle READ getSupportMiddleMaxConnectAngle WRITE
                   set_supportMiddleMaxConnectAngle NOTIFY supportMiddleMaxConnectAngle_Notify)
    Q_PROPERTY(double supportMiddleSmallPillarDiameter READ getSupportMiddleSmallPillarDiameter WRITE
                   set_supportMiddleSmallPillarDiameter NOTIFY supportMiddleSmallPillarDiameter_Notify)
    Q_PROPERTY(double supportMiddleSmallPillarUpperContactDepth READ getSupportMiddleSmallPillarUpperContactDepth WRITE
                   set_supportMiddleSmallPillarUpperContactDepth NOTIFY
                       supportMiddleSmallPillarUpperContactDepth_Notify)
    Q_PROPERTY(double supportMiddleSmallPillarLowerContactDepth READ getSupportMiddleSmallPillarLowerContactDepth WRITE
                   set_supportMiddleSmallPillarLowerContactDepth NOTIFY
                       supportMiddleSmallPillarLowerContactDepth_Notify)
    Q_PROPERTY(double supportBottomDiameter READ getSupportBottomDiameter NOTIFY supportBottomDiameter_Notify)
    Q_PROPERTY(double supportBottomThickness READ getSupportBottomThickness NOTIFY supportBottomThickness_Notify)
    Q_PROPERTY(double supportTouchTailDiameter READ getSupportTouchTailDiameter NOTIFY
                   supportTouchTailDiameter_Notify)
    Q_PROPERTY(double supportTailTouchDepth READ getSupportTailTouchDepth NOTIFY supportTailTouchDepth_Notify)
    Q_PROPERTY(int supportTouchTailPoint READ getSupportTouchTailPoint NOTIFY supportTouchTailPoint_Notify)
    Q_PROPERTY(double raftAngle READ getRaftAngle NOTIFY raftAngle_Notify)
    Q_PROPERTY(double raftHeight READ getRaftHeight NOTIFY raftHeight_Notify)
    Q_PROPERTY(double raftThickness READ getRaftThickness NOTIFY raftThickness_Notify)
    Q_PROPERTY(double raftAreaRatio READ getRaftAreaRatio NOTIFY raftAreaRatio_Notify)
    Q_PROPERTY(QStringList supportProfileModel READ getSupportProfileModel NOTIFY supportProfileModel_Notify)
    Q_PROPERTY(QString currSupportProfile READ getCurrSupportProfile WRITE setCurrSupportProfile NOTIFY
                   currSupportProfile_Notify)
    Q_PROPERTY(bool showSupportParaWinVisibleCtrl READ getShowSupportParaWinVisibleCtrl WRITE
                   setShowSupportParaWinVisibleCtrl NOTIFY showSupportParaWinVisibleCtrl_Notify)
    Q_PROPERTY(bool lastSupportModelCenterFlag READ getLastSupportModelCenterFlag WRITE
                   setLastSupportModelCenterFlag NOTIFY lastSupportModelCenterFlag_Notify)
    Q_PROPERTY(bool supportEnhancedAutomaticEnable READ getSupportEnhancedAutomaticEnable NOTIFY
                   supportEnhancedAutomaticEnable_Notify)
    Q_PROPERTY(double raftGridPolyLen READ getRaftGridPolyLen NOTIFY raftGridPolyLen_Notify)
    Q_PROPERTY(double raftGridWidth READ getRaftGridWidth NOTIFY raftGridWidth_Notify)

public:
    static SupportPara* getInstance();
    ~SupportPara() override;

    // --- members, in the order of the parameter tables ---------------------
    bool showSupportParaWinVisibleCtrl = false;
    bool lastSupportModelCenterFlag = false;
    QHash<QString, QString> shapeTrHash;   // canonical shape name -> shown name
    QHash<QString, QString> shapeUnTrHash; // shown name -> canonical shape name
    // While the interface language changes, shape selectors that report their
    // new display text are ignored.
    bool retranslating = false;
    QString expectProfile;
    int currSupportProfileIndex = -1;
    QString supportWeight;

    double supportDensity = 10.0;
    double supportLengthMin = 10.0;
    double autoSupportAngle = 10.0;
    double touchTipDistance = 10.0;
    double middleSupportDistance = 10.0;
    double zLiftHeightInSupportMode = 10.0;
    double supportConnMinHeight = 10.0;
    double supportCrossWidth = 10.0;
    bool supportCrossEnable = false;
    bool supportInShellEnable = false;
    double minimalSupportCrossSpacingZ = 10.0;
    double maximalSupportCrossSpacingXY = 10.0;
    double supportMarginFromEdge = 10.0;
    double supportSpacingFromModel = 10.0;
    double supportMaxSmallPillarLength = 10.0;
    double supportMaxOffsetFromContact = 10.0;

    // Per support profile: read from the current profile, else from the
    // printer's own value of the name, else a built-in default.
    double supportCrossDiameter = 0.0;
    double heightOfBoss = 0.0;
    double diameterOfBossBottom = 0.0;
    double raftGridPolyLen = 0.0;
    double raftGridWidth = 0.0;
    double distForkToHornEnd = 0.0;
    double triggerHeightOfLowMidSupDiam = 0.0;
    double modelBottomSupportDensity = 0.0; // percent

    double supportMiddleDiameter2 = 10.0;

    QString supportTouchTipShape;
    QString supportTipShape;
    QString supportMiddleShape;
    QString supportMiddleSmallPillarShape;
    QString supportBottomShape;
    QString supportTouchTailShape;
    QString raftShape;

    double supportTouchTipDiameter = 10.0;
    double supportTipUpDiameter = 10.0;
    double supportTipDownDiameter = 10.0;
    double supportTipLength = 10.0;
    double supportTipTouchDepth = 10.0;
    double supportMiddleDiameter = 10.0;
    double supportMiddleMaxConnectAngle = 10.0;
    double supportMiddleSmallPillarDiameter = 10.0;
    double supportMiddleSmallPillarUpperContactDepth = 10.0;
    double supportMiddleSmallPillarLowerContactDepth = 10.0;
    double supportBottomDiameter = 10.0;
    double supportBottomThickness = 10.0;
    double supportTouchTailDiameter = 10.0;
    double supportTailTouchDepth = 10.0;
    int supportTouchTailPoint = 10;
    double raftAngle = 10.0;
    double raftHeight = 10.0;
    double raftThickness = 10.0;
    double raftAreaRatio = 10.0;
    bool supportEnhancedAutomaticEnable = false;

    // Advanced on every supportParaChanged_Notify; interface items bind to it
    // to redraw their support preview.
    QString objectNameText;
    int supportTabIndex = 0;

    // Keys of the weight-preset file, of the automatic-support file and the
    // values one support profile carries, used as sets (value 1).
    QHash<QString, int> weightConfKeys;
    QHash<QString, int> autoSupportConfKeys;
    QHash<QString, int> supportProfileKeys;
    QStringList supportProfileList; // sorted by UTF-16 code units
    QString currSupportProfile;
    ConfigSet* store = nullptr;

    // --- QML read accessors ------------------------------------------------
    QString getObjectName() const { return objectNameText; }
    int getSupportTabIndex() const { return supportTabIndex; }
    void setSupportTabIndex(int value);
    QString getSupportWeight() const { return supportWeight; }
    double getSupportDensity() const { return supportDensity; }
    double getSupportLengthMin() const { return supportLengthMin; }
    double getAutoSupportAngle() const { return autoSupportAngle; }
    double getTouchTipDistance() const { return touchTipDistance; }
    double getMiddleSupportDistance() const { return middleSupportDistance; }
    double getZLiftHeightInSupportMode() const { return zLiftHeightInSupportMode; }
    double getSupportConnMinHeight() const { return supportConnMinHeight; }
    double getSupportCrossWidth() const { return supportCrossWidth; }
    bool getSupportCrossEnable() const { return supportCrossEnable; }
    bool getSupportInShellEnable() const { return supportInShellEnable; }
    double getMinimalSupportCrossSpacingZ() const { return minimalSupportCrossSpacingZ; }
    double getMaximalSupportCrossSpacingXY() const { return maximalSupportCrossSpacingXY; }
    double getSupportMarginFromEdge() const { return supportMarginFromEdge; }
    double getSupportSpacingFromModel() const { return supportSpacingFromModel; }
    double getSupportMaxSmallPillarLength() const { return supportMaxSmallPillarLength; }
    double getSupportMaxOffsetFromContact() const { return supportMaxOffsetFromContact; }
    double getSupportMiddleDiameter2() const { return supportMiddleDiameter2; }
    // Shapes read as their shown names; a stored text that is no shape name
    // reads as the empty text.
    QString getSupportTouchTipShape() const { return shapeTrHash.value(supportTouchTipShape); }
    QString getSupportTipShape() const { return shapeTrHash.value(supportTipShape); }
    QString getSupportMiddleShape() const { return shapeTrHash.value(supportMiddleShape); }
    QString getSupportMiddleSmallPillarShape() const { return shapeTrHash.value(supportMiddleSmallPillarShape); }
    QString getSupportBottomShape() const { return shapeTrHash.value(supportBottomShape); }
    QString getSupportTouchTailShape() const { return shapeTrHash.value(supportTouchTailShape); }
    QString getRaftShape() const { return shapeTrHash.value(raftShape); }
    double getSupportTouchTipDiameter() const { return supportTouchTipDiameter; }
    double getSupportTipUpDiameter() const { return supportTipUpDiameter; }
    double getSupportTipDownDiameter() const { return supportTipDownDiameter; }
    double getSupportTipLength() const { return supportTipLength; }
    double getSupportTipTouchDepth() const { return supportTipTouchDepth; }
    double getSupportMiddleDiameter() const { return supportMiddleDiameter; }
    double getSupportMiddleMaxConnectAngle() const { return supportMiddleMaxConnectAngle; }
    double getSupportMiddleSmallPillarDiameter() const { return supportMiddleSmallPillarDiameter; }
    double getSupportMiddleSmallPillarUpperContactDepth() const { return supportMiddleSmallPillarUpperContactDepth; }
    double getSupportMiddleSmallPillarLowerContactDepth() const { return supportMiddleSmallPillarLowerContactDepth; }
    double getSupportBottomDiameter() const { return supportBottomDiameter; }
    double getSupportBottomThickness() const { return supportBottomThickness; }
    double getSupportTouchTailDiameter() const { return supportTouchTailDiameter; }
    double getSupportTailTouchDepth() const { return supportTailTouchDepth; }
    int getSupportTouchTailPoint() const { return supportTouchTailPoint; }
    double getRaftAngle() const { return raftAngle; }
    double getRaftHeight() const { return raftHeight; }
    double getRaftThickness() const { return raftThickness; }
    double getRaftAreaRatio() const { return raftAreaRatio; }
    QStringList getSupportProfileModel() const { return supportProfileList; }
    QString getCurrSupportProfile() const { return currSupportProfile; }
    // Stores and announces the name without moving the index or reloading.
    void setCurrSupportProfile(const QString& name);
    bool getShowSupportParaWinVisibleCtrl() const { return showSupportParaWinVisibleCtrl; }
    void setShowSupportParaWinVisibleCtrl(bool value);
    bool getLastSupportModelCenterFlag() const { return lastSupportModelCenterFlag; }
    void setLastSupportModelCenterFlag(bool value);
    bool getSupportEnhancedAutomaticEnable() const { return supportEnhancedAutomaticEnable; }
    double getRaftGridPolyLen() const { return raftGridPolyLen; }
    double getRaftGridWidth() const { return raftGridWidth; }

    // --- setters -------------------------------------------------------------
    Q_INVOKABLE void set_supportWeight(QString weight);
    Q_INVOKABLE void set_supportDensity(float value);
    Q_INVOKABLE void set_supportLengthMin(float value);
    Q_INVOKABLE void set_autoSupportAngle(float value);
    Q_INVOKABLE void set_touchTipDistance(float value);
    Q_INVOKABLE void set_middleSupportDistance(float value);
    Q_INVOKABLE void set_zLiftHeightInSupportMode(float value);
    Q_INVOKABLE void set_supportConnMinHeight(float value);
    Q_INVOKABLE void set_supportCrossWidth(float value);
    Q_INVOKABLE void set_supportCrossEnable(bool value);
    Q_INVOKABLE void set_supportInShellEnable(bool value);
    Q_INVOKABLE void set_minimalSupportCrossSpacingZ(float value);
    Q_INVOKABLE void set_maximalSupportCrossSpacingXY(float value);
    Q_INVOKABLE void set_supportMarginFromEdge(float value);
    Q_INVOKABLE void set_supportSpacingFromModel(float value);
    Q_INVOKABLE void set_supportMaxSmallPillarLength(float value);
    Q_INVOKABLE void set_supportMaxOffsetFromContact(float value);
    Q_INVOKABLE void set_supportEnhancedAutomaticEnable(bool value);
    Q_INVOKABLE void set_supportCrossDiameter(float value);
    Q_INVOKABLE void set_heightOfBoss(float value);
    Q_INVOKABLE void set_diameterOfBossBottom(float value);
    Q_INVOKABLE void set_raftGridPolyLen(float value);
    Q_INVOKABLE void set_raftGridWidth(float value);
    Q_INVOKABLE void set_distForkToHornEnd(float value);
    Q_INVOKABLE void set_triggerHeightOfLowMidSupDiam(float value);
    Q_INVOKABLE void set_modelBottomSupportDensity(float value);
    Q_INVOKABLE void set_supportMiddleDiameter2(float value);
    Q_INVOKABLE void set_supportTouchTipShape(QString shownName);
    Q_INVOKABLE void set_supportTipShape(QString shownName);
    Q_INVOKABLE void set_supportMiddleShape(QString shownName);
    Q_INVOKABLE void set_supportMiddleSmallPillarShape(QString shownName);
    Q_INVOKABLE void set_supportBottomShape(QString shownName);
    Q_INVOKABLE void set_supportTouchTailShape(QString shownName);
    Q_INVOKABLE void set_raftShape(QString shownName);
    Q_INVOKABLE void set_supportTouchTipDiameter(float value);
    Q_INVOKABLE void set_supportTipUpDiameter(float value);
    Q_INVOKABLE void set_supportTipDownDiameter(float value);
    Q_INVOKABLE void set_supportTipLength(float value);
    Q_INVOKABLE void set_supportTipTouchDepth(float value);
    Q_INVOKABLE void set_supportMiddleDiameter(float value);
    Q_INVOKABLE void set_supportMiddleMaxConnectAngle(float value);
    Q_INVOKABLE void set_supportMiddleSmallPillarDiameter(float value);
    Q_INVOKABLE void set_supportMiddleSmallPillarUpperContactDepth(float value);
    Q_INVOKABLE void set_supportMiddleSmallPillarLowerContactDepth(float value);
    Q_INVOKABLE void set_supportBottomDiameter(float value);
    Q_INVOKABLE void set_supportBottomThickness(float value);
    Q_INVOKABLE void set_supportTouchTailDiameter(float value);
    Q_INVOKABLE void set_supportTailTouchDepth(float value);
    Q_INVOKABLE void set_supportTouchTailPoint(int value);
    Q_INVOKABLE void set_raftAngle(float value);
    Q_INVOKABLE void set_raftHeight(float value);
    Q_INVOKABLE void set_raftThickness(float value);
    Q_INVOKABLE void set_raftAreaRatio(float value);
    Q_INVOKABLE void qmlSupportDisplayUpdate();

    // --- profiles and parameter files --------------------------------------
    Q_INVOKABLE QString getExpectProfile() const { return expectProfile; }
    Q_INVOKABLE void resetCurrWeightConf();
    Q_INVOKABLE void resetAutoSupportConf();
    Q_INVOKABLE void exportWeightSupportConf();
    Q_INVOKABLE void exportAutoSupportConf();
    Q_INVOKABLE void importWeightSupportConf();
    Q_INVOKABLE void importAutoSupportConf();
    Q_INVOKABLE void switchCurrentProfile(int index);
    Q_INVOKABLE void switchCurrentProfile(QString name);
    Q_INVOKABLE void renameCurrentProfile(QString newName);
    Q_INVOKABLE void doProfileOperation(QString operation);

    // The name made safe for a settings key and unique in the profile list
    // (the entry at skipIndex does not count).
    QString uniqueProfileName(QString name, int skipIndex) const;
    void addProfile(QString name, bool reload);
    void deleteCurrentProfile();
    void resetCurrentProfile();
    // Every stored value of every profile: the content of the all-profiles
    // file (with the current profile's name).
    QHash<QString, int> allProfileKeys() const;
    // Checks the support values of a parameter file before it is merged:
    // numbers must be finite, diameters and raft grid sizes above zero.
    // False with the first offending line described in problem.
    bool checkParameterFile(const QString& path, const QHash<QString, int>& keys, QString* problem) const;
    // Whether a number may be stored under the parameter name; problem
    // explains a refusal.
    static bool acceptableValue(const QString& name, double value, QString* problem);

    // Reloads the current weight preset with its signals.
    void loadWeightPreset();

    // SupportParaPort
    double densityPercent() const override { return supportDensity; }
    double tipUpDiameter() const override { return supportTipUpDiameter; }
    double middleDiameter() const override { return supportMiddleDiameter; }

public slots:
    // Reloads every global and weight-preset value and the current profile's
    // values from the printer configuration.
    void updateUI();
    void initShapeTrHash();
    void updateObjectName();
    void changeMachineSlot();

signals:
    void supportParaChanged_Notify();
    void objectName_Notify();
    void supportTabIndex_Notify();
    void supportWeight_Notify();
    void supportDensity_Notify();
    void supportLengthMin_Notify();
    void autoSupportAngle_Notify();
    void touchTipDistance_Notify();
    void middleSupportDistance_Notify();
    void lastSupportModelCenterFlag_Notify();
    void zLiftHeightInSupportMode_Notify();
    void supportConnMinHeight_Notify();
    void supportCrossWidth_Notify();
    void supportCrossEnable_Notify();
    void supportInShellEnable_Notify();
    void minimalSupportCrossSpacingZ_Notify();
    void maximalSupportCrossSpacingXY_Notify();
    void supportMarginFromEdge_Notify();
    void supportSpacingFromModel_Notify();
    void supportMaxSmallPillarLength_Notify();
    void supportMaxOffsetFromContact_Notify();
    void supportCrossDiameter_Notify();
    void heightOfBoss_Notify();
    void diameterOfBossBottom_Notify();
    void raftGridPolyLen_Notify();
    void raftGridWidth_Notify();
    void distForkToHornEnd_Notify();
    void triggerHeightOfLowMidSupDiam_Notify();
    void modelBottomSupportDensity_Notify();
    void supportMiddleDiameter2_Notify();
    void supportTouchTipShape_Notify();
    void supportTipShape_Notify();
    void supportMiddleShape_Notify();
    void supportMiddleSmallPillarShape_Notify();
    void supportBottomShape_Notify();
    void supportTouchTailShape_Notify();
    void raftShape_Notify();
    void supportTouchTipDiameter_Notify();
    void supportTipUpDiameter_Notify();
    void supportTipDownDiameter_Notify();
    void supportTipLength_Notify();
    void supportTipTouchDepth_Notify();
    void supportMiddleDiameter_Notify();
    void supportMiddleMaxConnectAngle_Notify();
    void supportMiddleSmallPillarDiameter_Notify();
    void supportMiddleSmallPillarUpperContactDepth_Notify();
    void supportMiddleSmallPillarLowerContactDepth_Notify();
    void supportBottomDiameter_Notify();
    void supportBottomThickness_Notify();
    void supportTouchTailDiameter_Notify();
    void supportTailTouchDepth_Notify();
    void supportTouchTailPoint_Notify();
    void raftAngle_Notify();
    void raftHeight_Notify();
    void raftThickness_Notify();
    void raftAreaRatio_Notify();
    void supportProfileModel_Notify();
    void currSupportProfile_Notify();
    void currentSupportParaChange_Notify();
    void showSupportParaWinVisibleCtrl_Notify();
    void supportEnhancedAutomaticEnable_Notify();
    void zLiftHeightInSupportMode_Sig(float value);

private:
    SupportPara();
    // The families of setters: a value is written under its own name, under
    // the weight prefix, or under the current profile's prefix.
    enum class Scope { global, preset, profile };
    void setNumber_(Scope scope, const char* name, double& member, void (SupportPara::*notify)(), float value);
    void setFlag_(const char* name, bool& member, void (SupportPara::*notify)(), bool value);
    void setShape_(const char* name, QString& member, void (SupportPara::*notify)(), const QString& shownName);
    QString keyOf_(Scope scope, const QString& name) const;
    // Refuses a value that would break the support builders, with a message.
    bool accept_(const char* name, double value, void (SupportPara::*notify)());
    void loadProfileValues_();
    // Rebuilds the profile list and the current profile from the stored
    // "&@" keys and "currSupportProfile" of the current printer.
    void loadProfileList_();
    void reloadFromMachine_();
    void fillKeySets_();
    void advanceObjectName_();
};

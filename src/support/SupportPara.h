#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include "support/SupportParaValues.h"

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
// change cancels such a run instead of being fenced here). The values with
// their properties and set_ methods come from SupportPara.table
// (SupportParaValues); this class keeps them in the printer's settings.
class SupportPara : public SupportParaValues
{
    Q_OBJECT
    Q_PROPERTY(QString objectName READ getObjectName NOTIFY objectName_Notify)
    Q_PROPERTY(int supportTabIndex READ getSupportTabIndex WRITE setSupportTabIndex NOTIFY supportTabIndex_Notify)
    Q_PROPERTY(QString supportWeight READ getSupportWeight NOTIFY supportWeight_Notify)
    Q_PROPERTY(QStringList supportProfileModel READ getSupportProfileModel NOTIFY supportProfileModel_Notify)
    Q_PROPERTY(QString currSupportProfile READ getCurrSupportProfile WRITE setCurrSupportProfile NOTIFY
                   currSupportProfile_Notify)
    Q_PROPERTY(bool showSupportParaWinVisibleCtrl READ getShowSupportParaWinVisibleCtrl WRITE
                   setShowSupportParaWinVisibleCtrl NOTIFY showSupportParaWinVisibleCtrl_Notify)
    Q_PROPERTY(bool lastSupportModelCenterFlag READ getLastSupportModelCenterFlag WRITE
                   setLastSupportModelCenterFlag NOTIFY lastSupportModelCenterFlag_Notify)

public:
    static SupportPara* getInstance();
    ~SupportPara() override;

    // --- interface state, shape names and profiles --------------------------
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
    QStringList getSupportProfileModel() const { return supportProfileList; }
    QString getCurrSupportProfile() const { return currSupportProfile; }
    // Stores and announces the name without moving the index or reloading.
    void setCurrSupportProfile(const QString& name);
    bool getShowSupportParaWinVisibleCtrl() const { return showSupportParaWinVisibleCtrl; }
    void setShowSupportParaWinVisibleCtrl(bool value);
    bool getLastSupportModelCenterFlag() const { return lastSupportModelCenterFlag; }
    void setLastSupportModelCenterFlag(bool value);

    // --- setters -------------------------------------------------------------
    Q_INVOKABLE void set_supportWeight(QString weight);
    // The lift announces its value instead of its notify signal.
    void set_zLiftHeightInSupportMode(float value) override;
    void set_supportTouchTailPoint(int value) override;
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
    void lastSupportModelCenterFlag_Notify();
    void supportProfileModel_Notify();
    void currSupportProfile_Notify();
    void currentSupportParaChange_Notify();
    void showSupportParaWinVisibleCtrl_Notify();
    void zLiftHeightInSupportMode_Sig(float value);

private:
    SupportPara();
    // The families of setters: a value is written under its own name, under
    // the weight prefix, or under the current profile's prefix.
    using Scope = Field::Scope;
    void setNumber_(const Field& field, float value) override;
    void setFlag_(const Field& field, bool value) override;
    void setShape_(const Field& field, const QString& shownName) override;
    // Shapes read as their shown names; a stored text that is no shape name
    // reads as the empty text.
    QString shownShape_(const QString& canonical) const override { return shapeTrHash.value(canonical); }
    QString keyOf_(Scope scope, const QString& name) const;
    // Refuses a value that would break the support builders, with a message.
    bool accept_(const char* name, double value, void (SupportParaValues::*notify)());
    // The values of one scope, read from the settings in table order, each
    // announced right after it is set (name prefix already applied).
    void readScope_(Scope scope, const QString& prefix);
    void loadProfileValues_();
    // Rebuilds the profile list and the current profile from the stored
    // "&@" keys and "currSupportProfile" of the current printer.
    void loadProfileList_();
    void reloadFromMachine_();
    void fillKeySets_();
    void advanceObjectName_();
};

#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include "settings/MachineParameterProperties.h"

class ConfigSet;

// The parameters of the current printer and its current print profile, as
// the QML pages and the rest of the program see them. The typed parameter
// fields and their properties come from the parameter table; this class
// adds the profiles, the fill-pattern names in the interface language, the
// printer capability table and the slicing precheck.
//
// GUI thread only. Jobs take a ProfilePrintPara snapshot before they start
// instead of reading the fields while the GUI may rewrite them.
class CurrentMachinePara : public MachineParameterProperties
{
    Q_OBJECT
    Q_PROPERTY(QString fillPattern READ getFillPattern WRITE setFillPattern NOTIFY fillPattern_Notify)
    Q_PROPERTY(QStringList fillPatternModel READ getFillPatternModel NOTIFY fillPatternModel_Notify)
    Q_PROPERTY(bool volumeOrMass READ getVolumeOrMass WRITE setVolumeOrMass NOTIFY volumeOrMass_Notify)
    Q_PROPERTY(QString currProfile READ getCurrProfile WRITE setCurrProfile NOTIFY currProfile_Notify)
    Q_PROPERTY(QStringList profileModel READ getProfileModel NOTIFY profileModel_Notify)
public:
    static CurrentMachinePara* getInstance();

    QString getFillPattern() const;
    void setFillPattern(const QString& text);
    QStringList getFillPatternModel() const;
    bool getVolumeOrMass() const { return volumeOrMass; }
    void setVolumeOrMass(bool value);
    QString getCurrProfile() const { return currProfile; }
    // Stores the name without re-reading the parameters.
    void setCurrProfile(const QString& name);
    QStringList getProfileModel() const { return profileModel; }

    Q_INVOKABLE QString getExpectProfile() const { return expectProfile; }
    Q_INVOKABLE bool isSupportTwoPartPara(QString machineName) const;
    Q_INVOKABLE bool isSupportMorePara(QString machineName) const;
    Q_INVOKABLE QString getUniqueProfileName(QString defaultValue, int ignoreIndex = -1) const;
    Q_INVOKABLE void addNewProfile(QString newName, bool addValue = true);
    Q_INVOKABLE void switchCurrentProfile(int index);
    Q_INVOKABLE void switchCurrentProfile(QString s);
    Q_INVOKABLE void deleteCurrentProfile();
    Q_INVOKABLE void resetCurrentProfile();
    Q_INVOKABLE void renameCurrentProfile(QString newName);
    Q_INVOKABLE void doProfileOperation(QString operation);
    Q_INVOKABLE QString getCurrentProfile() const { return currProfile; }

    // Makes the profile current in this object and in the printer's settings.
    void setCurrentProfile(const QString& name);

    // The current settings use second-stage motion or several profiles, so
    // only the program's own slice format can hold them.
    bool isTwoPartParaInUse() const;

    // Checks the lift and drop values before slicing. On contradictory
    // values it logs the reason, offers the print page of the printer
    // settings and returns false; the caller then starts no slicing.
    bool parameterRationalityJudge();
    // The first contradiction of the lift and drop values, empty when none.
    QString checkMotionParameters() const;
    // Equal when both round to the same thousandth (halves round up).
    static bool equalToThousandths(float a, float b);

    QHash<QString, QString> fillPatternTextHash; // pattern name -> shown text
    QHash<QString, QString> fillPatternNameHash; // shown text -> pattern name
    QHash<QString, int> profileParaKeys;         // the keys a profile consists of
    int currProfileIndex = -1;
    QString expectProfile;
    QStringList profileModel; // the printer's profile names, sorted
    QHash<QString, QPair<bool, bool>> machineSupportHash;

public slots:
    // Reads the current printer's profile list and every parameter.
    void updateUI();
    void retranslateSlot();
    void changeMachineSlot();

signals:
    void currProfile_Notify();
    void profileModel_Notify();

private:
    CurrentMachinePara();
    void readProfileList_();
    void zeroSecondStage_();
    void zeroRestTimes_();
    void requestRedraw_();
    void moveProfileKeys_(const QString& oldPrefix, const QString& newPrefix);

    ConfigSet* store;
};

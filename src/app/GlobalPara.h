#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "app/GlobalParaProperties.h"

class QTranslator;

// Program-wide settings shown to QML as typed properties. Each property
// mirrors one key of the global settings and every write goes straight to
// the store; the properties come from settings/GlobalPara.table
// (GlobalParaProperties) and the values live in GlobalParaPort, where the
// lower layers read them. Beside the properties: the automatic project backup and
// the search for the backup of a run that did not end normally, the switch of
// the interface language and a memory-use check. One per process, created on
// first use on the GUI thread.
class GlobalPara : public GlobalParaProperties
{
    Q_OBJECT
public:
    static GlobalPara* getInstance();

    // Stores the code and switches the interface to that language; the
    // language list announces the change itself.
    void setLanguageName(const QString& value) override;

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
    void updateUI() override;
    void autoSaveProjectSlot();
    void autosaveInterval_slot();
    // Deletes this run's backup: a run that ends normally leaves none behind.
    void beforeConfSaveSlot();
    void memoryMonitorSlot();

private:
    GlobalPara();

    // The backup folder is also chosen through the file dialog, which writes
    // the setting only: the backup must follow it at once.
    void followAutosavePathSetting_(const QString& key, const QString& value);
    static QString existingFolderOr_(const QString& folder, const QString& fallback);
    // Announces a new translation, with the support shape names renewed.
    void retranslate_();
    QString orphanBackupIn_(const QString& folder) const;

    QTranslator* translator = nullptr;
    int memoryWarningCounter = 0;
};

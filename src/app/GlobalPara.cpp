/*
 * Keeps a timed backup of the open project, finds the backup of a run that ended early, swaps the
 * interface translation and warns when memory runs short. The constructor reads the settings first
 * and only then connects the store's signals and starts the backup timer. A backup carries the
 * process id in its file name; the writing, the deletion before the store saves and the search for
 * leftovers all depend on that name. The memory check keeps its state in a counter between ticks.
 */
#include "app/GlobalPara.h"

#include "app/AppLog.h"
#include "app/TranslationFolders.h"
#include "platform/PcInfo.h"
#include "platform/ProcessList.h"
#include "settings/ConfigSet.h"
#include "settings/MessagePort.h"
#include "support/SupportPara.h"
#include "view/WindowOpPara.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTranslator>

namespace {
// Writing and searching share both parts: process 4120 gets "__autosave__4120.volmirax", and the
// search cuts the id out between them.
const char* const kBackupPrefix = "__autosave__";
const char* const kBackupSuffix = ".volmirax";

// Share of the physical memory the program may use before it warns.
float allowedMemoryRatio()
{
    // Clamps the setting to 0.2 to 1.0. The negated comparison also catches NaN, which becomes
    // 0.2. At 1.0 the warning is in effect off, since used memory does not exceed the total.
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
    // Has to come first: the lines below use the folder, the interval and the thumbnail choice it
    // reads.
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
    // Called by hand because the slot was connected only after the settings had been read.
    autosaveInterval_slot();
    if (!bEnableDesktopThumbnail)
        enableDesktopThumbnail(false);
}

// ---------------------------------------------------------------- properties

void GlobalPara::followAutosavePathSetting_(const QString& key, const QString& value)
{
    // The signal reports other keys too. The member is set directly, so following the store does
    // not write to it again.
    if (key != QLatin1String("autosavePath") || value == autosavePath)
        return;
    autosavePath = value;
    emit autosavePath_Notify();
}

void GlobalPara::setLanguageName(const QString& value)
{
    // Stored first, so code that reads languageName during the retranslation gets the new code.
    storeLanguageName(value);
    switchLanguage(value);
}

void GlobalPara::storeLanguageName(const QString& code)
{
    languageName = code;
    ConfigSet::getInstance()->setGlobalConfParaS(QStringLiteral("languageName"), code);
}

void GlobalPara::updateUI()
{
    readSettings_();
}

// ---------------------------------------------------------------- backup

void GlobalPara::autosaveInterval_slot()
{
    // Minutes to milliseconds: 0.5 gives 30000. Starting a running timer restarts it, so a changed
    // interval begins a full new period.
    const float milliseconds = autosaveInterval * 60.0f * 1000.0f;
    backupTimer.setInterval(int(milliseconds));
    if (autosaveInterval > 0.0f)
        backupTimer.start();
    else
        backupTimer.stop();
}

void GlobalPara::autoSaveProjectSlot()
{
    // An unchanged project writes nothing and leaves the earlier backup as it is.
    if (projectModified) {
        // The suffix picks the project writer; it runs on the job thread.
        WindowOpPara::getInstance()->saveFile(autosaveFilePath(autosavePath, false), nullptr, nullptr, false, false);
        projectModified = false;
    }
    // Restarts the period from here, whether or not a backup was due.
    autosaveInterval_slot();
}

void GlobalPara::beforeConfSaveSlot()
{
    // The process id in the name keeps the backups of other running instances out of this. With no
    // backup written, remove just returns false.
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
    // The same choice of folder as in the orphan search, so a later run looks where this one
    // wrote.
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
    // Only processes of this program count, so a backup whose old id now belongs to another
    // program is still found.
    const QStringList running = ProcessList::idsOfProgram(program, &listed);
    // Without the process list no backup can be told from that of a running
    // instance, and taking one would move another instance's backup away.
    if (!listed)
        return QString();
    for (const QString& id : running)
        qCDebug(appLog) << "process " << program << id;
    const QString prefix = QLatin1String(kBackupPrefix);
    for (const QString& name : names) {
        if (!name.startsWith(prefix))
            continue;
        // "__autosave__4120.volmirax" loses its 12-character prefix, then everything from the
        // first dot, which leaves "4120".
        const QString id = name.mid(prefix.size()).section(QLatin1Char('.'), 0, 0);
        qCDebug(appLog) << "id " << id;
        // The first match in unsorted order wins, so with several leftovers it is not fixed which
        // one comes back.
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
    qCDebug(appLog) << "===========================" << code << TranslationFolders::resourceFolder();
    // True only if a translation was really in use; it is false on the first switch and after a
    // switch whose load failed.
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
    // Installed before the announcement, so texts fetched in answer to it come from the new
    // translation.
    QCoreApplication::installTranslator(translator);
    retranslate_();
}

void GlobalPara::retranslate_()
{
    // Shape selectors report their new texts while the interface is
    // translated again; the support parameters ignore them meanwhile.
    SupportPara* support = SupportPara::getInstance();
    support->initShapeTrHash();
    // Covers only handlers that run inside the emit; one connected through a queue would run after
    // the flag is cleared.
    support->retranslating = true;
    emit retranslateSig();
    support->retranslating = false;
    support->updateUI();
}

// ---------------------------------------------------------------- thumbnails

void GlobalPara::enableDesktopThumbnail(bool b)
{
    setBEnableDesktopThumbnail(b);
    // No thumbnail handler exists for this system's desktops: the choice is
    // only stored.
}

// ---------------------------------------------------------------- memory

void GlobalPara::memoryMonitorSlot()
{
    const float available = float(PcInfo::getAvailablePhysicalMemory_MB());
    const float total = float(PcInfo::getSystemPhysicalMemory_MB());
    // With 16000 MB in total and 1600 available this is 0.9, above the default limit of 0.85.
    const float used = 1.0f - available / total;
    if (used > allowedMemoryRatio()) {
        // 0 means no warning so far, so the first excess warns at once. After a warning the
        // counter runs from 1 to 61, which keeps 60 checks over the limit silent; the next one
        // warns again.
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
    // Back under the limit the silent stretch starts over, but the counter does not return to 0: a
    // brief dip must not bring the next warning at once.
    if (memoryWarningCounter != 0)
        memoryWarningCounter = 1;
}

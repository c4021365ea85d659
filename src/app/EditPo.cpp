/*
 * Takes one translation file through loading, searching, importing and applying, while the entries
 * themselves live in the EditPoModel singleton. The loaded language, its header lines and the
 * search position are kept here. initFromPo comes first: applyChange does nothing while no
 * language is set. Applying writes the file, waits for the compiler and then switches the
 * language; an import changes entries in memory only.
 */
#include "app/EditPo.h"

#include "app/AppLog.h"
#include "app/EditPoModel.h"
#include "app/GlobalPara.h"
#include "app/PoFile.h"
#include "app/TranslationFolders.h"
#include "settings/MessagePort.h"

#include <QFileInfo>
#include <QHash>
#include <QLibraryInfo>
#include <QProcess>

EditPo* EditPo::getInstance()
{
    static EditPo* instance = new EditPo();
    return instance;
}

void EditPo::setSearchedRow(int row)
{
    searchedRow = row;
    emit searchedRow_Notify();
}

void EditPo::initFromPo()
{
    EditPoModel* model = EditPoModel::getInstance();
    const QString inUse = GlobalPara::getInstance()->getLanguageName();
    if (language != inUse) {
        language = inUse;
        headerLines.clear();
        // Also puts currentRow back to 0, which setEntries does not do, so the row chosen in the
        // old file does not carry over.
        model->clear();
        const QString fileName = inUse + QStringLiteral(".po");
        QString path = TranslationFolders::find(fileName);
        if (path.isEmpty())
            path = TranslationFolders::resourceFolder() + QLatin1Char('/') + fileName;
        QList<PoEntry> entries;
        if (!PoFile::read(path, &entries, &headerLines))
            qCWarning(appLog).noquote() << "no translation to edit: cannot read" << path;
        model->setEntries(entries);
    }
    model->resetView();
}

bool EditPo::writePoFile(QString path)
{
    const QList<PoEntry*>& entries = EditPoModel::getInstance()->allEntries();
    const QList<const PoEntry*> written(entries.begin(), entries.end());
    if (PoFile::write(path, headerLines, written))
        return true;
    MessagePort::instance()->showInfo(
        tr("Information"), tr("Unable to write the file, please try to run the program with administrator privileges!"),
        nullptr, nullptr);
    return false;
}

QString EditPo::compilerPath()
{
    return QLibraryInfo::location(QLibraryInfo::BinariesPath) + QStringLiteral("/lrelease");
}

// Blocks the caller, up to 30 seconds for the start and 30 for the run, because applyChange
// switches to the result right afterwards.
void EditPo::compile_(const QString& poPath)
{
    const QString compiler = compilerPath();
    if (!QFileInfo(compiler).isFile())
        qCWarning(appLog) << "exePath not existed:" << compiler;
    QProcess process;
    // The path goes as one argument; no shell sees it.
    process.start(compiler, {poPath});
    if (!process.waitForStarted(30000))
        qCWarning(appLog) << "error waitForStarted()";
    if (!process.waitForFinished(30000)) {
        qCWarning(appLog) << "error waitForFinished()";
        process.kill();
        process.waitForFinished(1000);
    }
    qCDebug(appLog) << "process out:" << process.readAllStandardOutput() << process.readAllStandardError();
}

void EditPo::applyChange()
{
    if (language.isEmpty())
        return;
    const QString path = TranslationFolders::userFile(language + QStringLiteral(".po"));
    if (!writePoFile(path))
        return;
    qCDebug(appLog) << "po path:" << path;
    compile_(path);
    GlobalPara::getInstance()->switchLanguage(language);
}

void EditPo::clear()
{
    EditPoModel::getInstance()->clear();
    // An empty language makes the next initFromPo read the file again, even for the same language.
    language.clear();
    headerLines.clear();
}

void EditPo::importPoFile(QString path)
{
    QList<PoEntry> imported;
    QStringList ignoredHeader;
    if (!PoFile::read(path, &imported, &ignoredHeader)) {
        MessagePort::instance()->showInfo(tr("Information"), tr("Unable to read the file %1.").arg(path), nullptr,
                                          nullptr);
        return;
    }
    QHash<QString, QString> translations;
    for (const PoEntry& entry : qAsConst(imported))
        translations.insert(entry.msgid, entry.msgstr);
    EditPoModel* model = EditPoModel::getInstance();
    for (PoEntry* entry : model->allEntries()) {
        const auto found = translations.constFind(entry->msgid);
        // Matches by msgid alone: entries absent from the import keep their text, and an empty
        // imported msgstr overwrites.
        if (found != translations.constEnd())
            entry->msgstr = found.value();
    }
    // Writing through the pointers signals nothing, so the views must be reset to show the new
    // text.
    model->resetView();
}

int EditPo::search_(const QString& s, bool forward)
{
    EditPoModel* model = EditPoModel::getInstance();
    const int n = model->rowCount();
    const Qt::CaseSensitivity sensitivity = forward ? Qt::CaseInsensitive : Qt::CaseSensitive;
    int found = -1;
    // Folds the position into 0..n-1, negative ones too: with n = 5, -1 becomes 4, so a forward
    // search begins at row 0.
    const int start = n > 0 ? ((searchPosition % n) + n) % n : 0;
    // Wraps around once without testing the start row: with n = 5 and start = 1, forward visits 2,
    // 3, 4, 0 and backward 0, 4, 3, 2.
    for (int i = 1; i < n && found < 0; ++i) {
        const int row = forward ? (start + i) % n : (start + n - i) % n;
        const PoEntry* entry = model->entryAt(row);
        if (entry && (entry->msgid.contains(s, sensitivity) || entry->msgstr.contains(s, sensitivity)))
            found = row;
    }
    // searchPosition stays put, so a repeated search gives the same row until setSearchPos moves
    // it.
    setSearchedRow(found);
    return found;
}

int EditPo::searchLast(QString s)
{
    return search_(s, true);
}

int EditPo::searchNext(QString s)
{
    return search_(s, false);
}

void EditPo::setSearchPos(int index)
{
    searchPosition = index;
    setSearchedRow(-1);
}

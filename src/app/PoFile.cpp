/*
 * Turns ".po" text into PoEntry records and back. While reading, lines go to the header until the
 * first "#:" line; after that readEntryLine fills the entry held in ReadState, and flushEntry
 * appends it when the next "#:" line or the end of the file is reached. Escape sequences are
 * neither decoded nor added, so texts pass through both directions as written.
 */
#include "app/PoFile.h"

#include "app/AppLog.h"

#include <QFile>
#include <QSaveFile>

QString PoFile::quotedText(const QString& line)
{
    const int first = line.indexOf(QLatin1Char('"'));
    if (first < 0)
        return QString();
    const int last = line.lastIndexOf(QLatin1Char('"'));
    // With a single quote the length below would be -1, which mid() takes as "to the end"; this
    // case says so openly.
    if (last == first)
        return line.mid(first + 1);
    return line.mid(first + 1, last - first - 1);
}

namespace {
// The entry being read and the keyword a continuation line extends.
struct ReadState
{
    PoEntry current;
    QString lastKeyword;
};

void flushEntry(ReadState& state, QList<PoEntry>* entries)
{
    // An empty msgid means that no entry has been collected since the last flush, as at the first
    // "#:" line.
    if (state.current.msgid.isEmpty())
        return;
    entries->append(state.current);
    // The context and the translation carry over until a later line replaces them.
    state.current.msgid.clear();
}

void readEntryLine(const QString& line, ReadState& state, QList<PoEntry>* entries)
{
    if (line.startsWith(QLatin1String("#:"))) {
        // Must run before position is replaced, or the finished entry would get the next entry's
        // reference line.
        flushEntry(state, entries);
        state.current.position = line;
        state.lastKeyword = QStringLiteral("position");
    } else if (line.startsWith(QLatin1String("#,")) || line.startsWith(QLatin1String("#~"))) {
        return;
    } else if (line.startsWith(QLatin1String("msgctxt"))) {
        state.current.msgctxt = PoFile::quotedText(line);
        state.lastKeyword = QStringLiteral("msgctxt");
    } else if (line.startsWith(QLatin1String("msgid"))) {
        state.current.msgid = PoFile::quotedText(line);
        state.lastKeyword = QStringLiteral("msgid");
    } else if (line.startsWith(QLatin1String("msgstr"))) {
        state.current.msgstr = PoFile::quotedText(line);
        state.lastKeyword = QStringLiteral("msgstr");
    } else if (!line.isEmpty()) {
        // Long texts are split over lines: msgid "" followed by "Open " and "file" gives "Open
        // file". Only msgid and msgstr are extended; other lines are logged and dropped.
        if (state.lastKeyword == QLatin1String("msgid"))
            state.current.msgid += PoFile::quotedText(line);
        else if (state.lastKeyword == QLatin1String("msgstr"))
            state.current.msgstr += PoFile::quotedText(line);
        else
            qCWarning(appLog) << "warn initFromPo:" << state.lastKeyword << line;
    }
}
} // namespace

bool PoFile::read(const QString& path, QList<PoEntry>* entries, QStringList* header)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(appLog) << "Cannot open po file:" << path;
        return false;
    }
    ReadState state;
    bool inHeader = true;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        line.remove(QLatin1Char('\n'));
        // Blank lines before the first reference are kept too, so write can reproduce them.
        if (inHeader && !line.startsWith(QLatin1String("#:"))) {
            header->append(line);
            continue;
        }
        inHeader = false;
        readEntryLine(line, state, entries);
    }
    // No "#:" line follows the last entry, so it is added here.
    flushEntry(state, entries);
    return true;
}

bool PoFile::write(const QString& path, const QStringList& header, const QList<const PoEntry*>& entries)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(appLog) << "Cannot open po file:" << path;
        return false;
    }
    QByteArray text;
    for (const QString& line : header)
        text += line.toUtf8() + '\n';
    for (const PoEntry* entry : entries) {
        text += entry->position.toUtf8() + '\n';
        text += "msgctxt \"" + entry->msgctxt.toUtf8() + "\"\n";
        text += "msgid \"" + entry->msgid.toUtf8() + "\"\n";
        text += "msgstr \"" + entry->msgstr.toUtf8() + "\"\n\n";
    }
    // Returning without a successful commit leaves the existing target file untouched.
    if (file.write(text) != text.size() || !file.commit()) {
        qCWarning(appLog) << "Cannot open po file:" << path;
        return false;
    }
    return true;
}

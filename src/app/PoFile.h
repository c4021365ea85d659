#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app/PoEntry.h"

// Reads and writes the ".po" files of the translation editor. Flags and
// obsolete entries are dropped on reading; continuation lines are joined.
class PoFile
{
public:
    // The entries and the lines before the first "#:" line; false (and
    // nothing read) when the file cannot be opened.
    [[nodiscard]] static bool read(const QString& path, QList<PoEntry>* entries, QStringList* header);
    // Writes the header and every entry through a temporary file that
    // replaces the target only once complete; false when that failed.
    [[nodiscard]] static bool write(const QString& path, const QStringList& header, const QList<const PoEntry*>& entries);
    // The characters between the first and the last double quote; all after
    // a single one; empty without one.
    static QString quotedText(const QString& line);
};

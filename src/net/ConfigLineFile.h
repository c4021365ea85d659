#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A small settings file of "key:value" lines in the configuration folder,
// readable by this user only and stored scrambled, so its text does not
// read in an editor. Secrets never go into it: they belong in the system
// keyring.
class ConfigLineFile
{
public:
    using Lines = QList<QPair<QString, QString>>;

    // Each line splits at its first colon, so values may hold colons; lines
    // without one are skipped. Empty for a missing or unreadable file.
    static Lines read(const QString& path);
    // Replaces the file only once the whole text is written.
    [[nodiscard]] static bool write(const QString& path, const Lines& lines);
    static QString value(const Lines& lines, const QString& key);
};

#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

class PluginBase;

// Plug-in packages (".VXplugin" zip archives of one plug-in folder) and the
// JSON manifest inside them. Free functions, GUI thread.

// The program version plug-ins are checked against.
extern const char* const kProgramVersion;

// Packs a folder into "<folder>.VXplugin"; true when the archive was written.
bool packPluginFolder(const QString& folder);

// Unpacks a package into `target` (which must exist and be empty). Refuses
// the whole package when an entry would land outside `target`; on failure
// removes what it wrote and fills `error`.
[[nodiscard]] bool unpackPluginPackage(const QString& package, const QString& target, QString* error);

// A package's name without the trailing ".VXplugin" (any letter case): the
// name its installed folder gets.
QString packageFolderName(const QString& package);

bool isPluginPackage(const QString& path);

// The manifest of a plug-in folder: its "plugin.json", else the first
// "*.json" by name; empty when there is none.
QString locateManifest(const QString& folder);

// The manifest's top-level object; empty when missing or malformed (the
// parser's message then goes to `error` when given).
QJsonObject readManifest(const QString& path, QString* error = nullptr);

// The canonical path of the program `relative` names inside `folder`; empty
// when it is missing, not a file, or resolves outside the folder.
QString converterInside(const QString& folder, const QString& relative);

// Zips the files of `folder` into `archive` (written as it stands: callers
// give a scratch name and put it in place themselves).
bool packFolderInto(const QString& folder, const QString& archive);

// A free name beside `target` with the same suffix, for output that replaces
// the target only after a checked success; empty when the folder cannot be
// written.
QString scratchPathBeside(const QString& target);
// Letters and digits at random, for names of the program's own files.
QString randomFileTag(int length);
// Puts a finished file in the place of target in one step: its data reach
// the disk first, so target is always either the old or the new file.
// A link at target stays and its file is replaced; a read-only target is
// kept and the call fails.
bool replaceWithSynced(const QString& finished, const QString& target);

// Dotted-key readers: each writes the value into the target only when the
// key is present, and returns the value (empty or 0 when absent).
QString manifestText(const QJsonObject& manifest, const QString& key, QString& field);
QString manifestText(const QJsonObject& manifest, const QString& key);
QStringList manifestTextList(const QJsonObject& manifest, const QString& key, QStringList& list);
int manifestInt(const QJsonObject& manifest, const QString& key, int& target);

// "X.Y.Z" as ((X*1000)+Y)*1000+Z.
int versionNumber(const QString& text);
// True when this program's version is at least `version` ("1.2.3" or "v1.2.3").
bool programVersionAtLeast(const QString& version);
bool requireVersionSatisfied(const QString& requireVersion);
void checkRequireVersion(PluginBase* plugin);

// A plug-in identifier made from a vendor's bytes: the hexadecimal SHA-256.
QString producerIdentifier(const QByteArray& producer);

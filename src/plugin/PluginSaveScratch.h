#pragma once

#include "platform/FileLock.h"

#include <QString>
#include <QStringList>

// The files of one save through a converter plug-in, beside the user's
// target like the program's own temporary files: the middle file and the
// converter's output, named ".<target name>.<tag>.<suffix>" (converters
// pick the format by the suffix; a target name near the longest the folder
// takes is shortened there), and a lock file ".<target name>.<tag>.lock"
// held while the save runs. Every file of the tag goes when the object
// goes; the next save to the target removes what a killed program left
// (files of a tag whose lock nobody holds).
class PluginSaveScratch
{
public:
    explicit PluginSaveScratch(const QString& targetPath);
    ~PluginSaveScratch();
    PluginSaveScratch(const PluginSaveScratch&) = delete;
    PluginSaveScratch& operator=(const PluginSaveScratch&) = delete;

    // Removes the leftovers of earlier saves to the target, then takes a
    // fresh tag and its lock; false when the folder cannot be written.
    bool create();
    // The scratch file of this save with the given suffix.
    QString pathFor(const QString& suffix) const;
    // Moves a finished file out of the scratch names, so that it stays;
    // its new name, or empty when the move failed.
    QString keep(const QString& scratchPath);

    // Every scratch file beside the target, lock files included.
    static QStringList filesOf(const QString& targetPath);
    // The most bytes a name in folder may have.
    static long longestNameIn(const QString& folder);
    // name without as many of its last letters as it takes to fit in bytes
    // (as the file system spells it).
    static QString shortened(QString name, int bytes);

private:
    static void removeLeftovers_(const QString& targetPath);
    // Removes the files of the tag whose lock is lockPath; the lock last.
    static void removeTag_(const QString& lockPath);

    QString targetPath_;
    QString tag_;
    FileLock lock_;
};

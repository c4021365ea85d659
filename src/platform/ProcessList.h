#pragma once

#include <QString>
#include <QStringList>

// The processes running on this machine, read from /proc.
class ProcessList
{
public:
    // The ids (decimal texts) of the running processes whose executable file
    // name equals exeFileName, ignoring case. Nothing is found, and
    // `available` (when given) is false, when the list cannot be read.
    static QStringList idsOfProgram(const QString& exeFileName, bool* available = nullptr);

private:
    static QString executableNameOf_(const QString& processFolder);
};

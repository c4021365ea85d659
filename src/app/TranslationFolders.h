#pragma once

#include <QString>

// Where the interface translations (".qm" and ".po" files) are kept. The
// resource folder ships them and stays read-only; translations the user
// edits in the program are written to the user's own folder, which is looked
// at first.
class TranslationFolders
{
public:
    // The shipped translations.
    static QString resourceFolder();
    // The user's translations ("i18n" in the configuration folder).
    static QString userFolder();
    // The user's copy of the file when there is one, else the shipped file
    // when that exists; empty when neither does.
    static QString find(const QString& fileName);
    // The file in the user's folder, which is created when missing.
    static QString userFile(const QString& fileName);
};

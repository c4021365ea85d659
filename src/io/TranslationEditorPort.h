#pragma once

#include <QString>

// The translation editor as the file dialogs reach it: its "Import" and
// "Export" buttons pick a ".po" file here and hand the path over. The editor
// (EditPo) implements it and is installed at start-up; until then there is no
// translation to import into or to export.
class TranslationEditorPort
{
public:
    static TranslationEditorPort* instance();
    static void install(TranslationEditorPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(TranslationEditorPort* (*maker)());

    virtual ~TranslationEditorPort();

    // Takes over the translations of the file for the texts it shares with
    // the loaded one.
    virtual void importPoFile(QString path);
    // Writes the loaded translation with its edits; false when nothing was
    // written.
    [[nodiscard]] virtual bool writePoFile(QString path);
};

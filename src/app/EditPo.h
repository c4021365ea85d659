#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "io/TranslationEditorPort.h"

// The translation editor: loads the ".po" translation source of the
// interface language in use into EditPoModel, searches it, imports and
// exports ".po" files, and applies the edits. Applying writes the edited file
// into the user's translation folder (the shipped resources stay read-only),
// compiles it with Qt's "lrelease" and switches the interface to the result.
// One per process, GUI thread only.
class EditPo : public QObject, public TranslationEditorPort
{
    Q_OBJECT
    Q_PROPERTY(int searchedRow READ getSearchedRow WRITE setSearchedRow NOTIFY searchedRow_Notify)
public:
    static EditPo* getInstance();

    int getSearchedRow() const { return searchedRow; }
    void setSearchedRow(int row);

    // Loads the ".po" file of the language in use, unless it is loaded
    // already (unapplied edits are then kept).
    Q_INVOKABLE void initFromPo();
    Q_INVOKABLE void applyChange();
    // Drops the loaded file and its edits.
    Q_INVOKABLE void clear();
    // Forward search from the search position, ignoring case.
    Q_INVOKABLE int searchLast(QString s);
    // Backward search from the search position, case-sensitive.
    Q_INVOKABLE int searchNext(QString s);
    Q_INVOKABLE void setSearchPos(int index);

    void importPoFile(QString path) override;
    [[nodiscard]] bool writePoFile(QString path) override;

    // The translation compiler: Qt's own "lrelease".
    static QString compilerPath();
    QString loadedLanguage() const { return language; }

signals:
    void searchedRow_Notify();

private:
    EditPo() = default;
    int search_(const QString& s, bool forward);
    // Runs the compiler on the ".po" file; it writes the ".qm" beside it.
    static void compile_(const QString& poPath);

    QString language;
    int searchedRow = -1;
    int searchPosition = 0;
    QStringList headerLines;
};

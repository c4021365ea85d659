/*
 * Keeps the entries on the heap and maps table rows to them through visibleRows, which holds
 * indexes into entries. Rows are therefore not file positions, and row access goes through
 * entryAt. Whatever replaces or frees entries has to rebuild or empty visibleRows within the same
 * model reset, or rows would point at the wrong entries.
 */
#include "app/EditPoModel.h"

EditPoModel* EditPoModel::getInstance()
{
    static EditPoModel* instance = new EditPoModel();
    return instance;
}

EditPoModel::~EditPoModel()
{
    qDeleteAll(entries);
}

int EditPoModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : visibleRows.size();
}

PoEntry* EditPoModel::entryAt(int row) const
{
    if (row < 0 || row >= visibleRows.size())
        return nullptr;
    // With three entries of which the second is hidden, visibleRows is {0, 2} and row 1 yields
    // entries[2]. The pointer is valid until the next clear or setEntries.
    return entries.at(visibleRows.at(row));
}

QVariant EditPoModel::data(const QModelIndex& index, int role) const
{
    const PoEntry* entry = entryAt(index.row());
    if (!entry)
        return QVariant();
    switch (role) {
    case DisplayIndexRole: return index.row() + 1;
    case FilePositionRole: return entry->position;
    case OriginalRole: return entry->msgid;
    case TranslationRole: return entry->msgstr;
    default: return QVariant();
    }
}

QHash<int, QByteArray> EditPoModel::roleNames() const
{
    return {{DisplayIndexRole, "displayIndex"},
            {FilePositionRole, "filePosition"},
            {OriginalRole, "original"},
            {TranslationRole, "translation"}};
}

QString EditPoModel::getOriginal() const
{
    const PoEntry* entry = entryAt(currentRow);
    return entry ? entry->msgid : QString();
}

QString EditPoModel::getTranslation() const
{
    const PoEntry* entry = entryAt(currentRow);
    return entry ? entry->msgstr : QString();
}

void EditPoModel::setTranslation(const QString& value)
{
    PoEntry* entry = entryAt(currentRow);
    if (!entry)
        return;
    entry->msgstr = value;
    const QModelIndex changed = index(currentRow);
    emit dataChanged(changed, changed);
}

void EditPoModel::setCurrentRow(int row)
{
    if (row < 0 || row >= visibleRows.size())
        return;
    currentRow = row;
    // Both texts are read through currentRow, so they change with it.
    emit original_Notify();
    emit translation_Notify();
}

void EditPoModel::clear()
{
    beginResetModel();
    qDeleteAll(entries);
    entries.clear();
    visibleRows.clear();
    endResetModel();
    currentRow = 0;
    emit currentRow_Notify();
}

void EditPoModel::setEntries(const QList<PoEntry>& loaded)
{
    beginResetModel();
    qDeleteAll(entries);
    entries.clear();
    for (const PoEntry& entry : loaded)
        entries.append(new PoEntry(entry));
    // Must come before endResetModel, after which views ask for the row count again.
    rebuildVisibleRows_();
    endResetModel();
}

void EditPoModel::rebuildVisibleRows_()
{
    visibleRows.clear();
    for (int i = 0; i < entries.size(); ++i)
        if (!isHiddenText(entries.at(i)->msgid))
            visibleRows.append(i);
}

void EditPoModel::resetView()
{
    // An empty reset makes attached views read their rows anew, which is needed after entries were
    // edited through their pointers.
    beginResetModel();
    endResetModel();
}

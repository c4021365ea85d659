#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

#include "app/PoEntry.h"

// The entries of the ".po" file the translation editor works on, as the
// dialog's table shows them: every entry but those with a hidden source text,
// in file order. One per process, GUI thread only.
class EditPoModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString original READ getOriginal NOTIFY original_Notify)
    Q_PROPERTY(QString translation READ getTranslation WRITE setTranslation NOTIFY translation_Notify)
    Q_PROPERTY(int currentRow READ getCurrentRow WRITE setCurrentRow NOTIFY currentRow_Notify)
public:
    enum Roles { DisplayIndexRole = Qt::UserRole + 1, FilePositionRole, OriginalRole, TranslationRole };

    static EditPoModel* getInstance();
    ~EditPoModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Source texts that are never shown.
    static bool isHiddenText(const QString& msgid);

    QString getOriginal() const;
    QString getTranslation() const;
    void setTranslation(const QString& value);
    int getCurrentRow() const { return currentRow; }
    void setCurrentRow(int row);

    // Frees every entry.
    Q_INVOKABLE void clear();

    // Replaces the entries (the model takes its own copies) and shows the
    // visible ones.
    void setEntries(const QList<PoEntry>& loaded);
    // Every entry, hidden ones included, in file order.
    const QList<PoEntry*>& allEntries() const { return entries; }
    // The entry shown in the row; null outside the rows.
    PoEntry* entryAt(int row) const;
    void resetView();

signals:
    void original_Notify();
    void translation_Notify();
    void currentRow_Notify();

private:
    EditPoModel() = default;
    static const QSet<QString>& hiddenTexts_();
    void rebuildVisibleRows_();

    int currentRow = 0;
    QList<PoEntry*> entries;
    QVector<int> visibleRows;
};

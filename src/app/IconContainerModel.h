#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

struct IconItem;

// One command container as a QML list: the view names the container by
// uniqueId and reads the manager's live list, so a reorder shows the next
// time the view reads its rows. Made by the QML engine for every view that
// declares one.
class IconContainerModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString uniqueId READ get_uniqueId WRITE set_uniqueId NOTIFY uniqueId_Notify)
public:
    enum Roles {
        BaseUrlRole = Qt::UserRole + 1,
        SelectUrlRole,
        RawTextRole,
        ItemIdRole,
        ImageTitleRole,
        DetailedTextRole,
        ImageModeRole,
        ImageModeSizeRole
    };

    explicit IconContainerModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString get_uniqueId() const { return uniqueId; }
    // Attaches the model to that container; an unknown id leaves it empty.
    void set_uniqueId(const QString& id);

signals:
    // Declared for QML; writing uniqueId does not emit it.
    void uniqueId_Notify();

private:
    QString uniqueId;
    const QList<IconItem>* items = nullptr;
};

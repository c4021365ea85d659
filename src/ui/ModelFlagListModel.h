#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVector>

// A list of scene models by name, each with a flag saying whether an
// analysis treats it. The suspended-area and collision lists are two of
// these. GUI thread only.
class ModelFlagListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { NameRole = Qt::UserRole + 1, EnableRole };

    struct Entry
    {
        QString name;
        bool enable = false;
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The views re-read every row after each of these.
    Q_INVOKABLE void setEnableAll(bool enable);
    // Inverts the flag of a row inside the list; any index resets the model.
    Q_INVOKABLE void setEnable(int index);
    Q_INVOKABLE void forceRefresh();
    Q_INVOKABLE void clear();

    // Names of the enabled entries, in list order.
    QStringList getEnabledNames() const;
    bool contains(const QString& name) const;
    // Appends at the end; the caller makes sure the name is not listed yet.
    void appendEntry(const QString& name, bool enable);
    // Removes the first entry of that name, if any.
    void removeByName(const QString& name);
    // One entry per scene model in scene order; a model listed before keeps
    // its flag, a new one starts cleared.
    void rebuildFromScene();

    const QVector<Entry>& entries() const { return list; }

protected:
    using QAbstractListModel::QAbstractListModel;

private:
    QVector<Entry> list;
};

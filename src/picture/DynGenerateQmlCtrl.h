#pragma once

#include <QAbstractListModel>

#include <memory>
#include <vector>

#include "picture/GeneratedLabel.h"

// The distance labels the measuring overlay floats over the 3D view. Rows
// show up at once; listSize follows only at refresh, which the overlay calls
// when it paints. GUI thread.
class DynGenerateQmlCtrl : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool bVisible READ getBVisible WRITE setBVisible NOTIFY bVisible_Notify)
    Q_PROPERTY(int listSize READ getListSize WRITE setListSize NOTIFY listSize_Notify)
public:
    enum Roles { StartXRole = Qt::UserRole + 1, StartYRole, ShowStrRole };

    static DynGenerateQmlCtrl* getInstance();
    ~DynGenerateQmlCtrl() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool getBVisible() const { return bVisible; }
    void setBVisible(bool value);
    int getListSize() const { return listSize; }
    void setListSize(int value);

    // The label in row i; -1 or empty outside the list.
    Q_INVOKABLE int getStartX(int i) const;
    Q_INVOKABLE int getStartY(int i) const;
    Q_INVOKABLE QString getShowStr(int i) const;

    void addItem(int index, int x, int y, const QString& text);
    void clear();
    void removeLast();
    void refresh();

    bool bVisible = false;
    int listSize = 0;
    std::vector<std::unique_ptr<GeneratedLabel>> labels;

signals:
    void listSize_Notify();
    void bVisible_Notify();

private:
    DynGenerateQmlCtrl() = default;
    const GeneratedLabel* labelAt_(int row) const;
};

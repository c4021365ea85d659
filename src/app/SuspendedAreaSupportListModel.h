#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "settings/BasicTreeModel.h"

// Selection state over the suspended areas of the scene, grouped by model:
// a model row holds the rows of its areas. Two area lists are kept; which
// one is shown follows currShowModeIndex (0 the first, else the second).
class SuspendedAreaSupportListModel : public BasicTreeModel
{
    Q_OBJECT
    Q_PROPERTY(QString currModelUniqueName READ getCurrModelUniqueName WRITE setCurrModelUniqueName
                   NOTIFY currModelUniqueName_Notify)
    Q_PROPERTY(bool overallPartView READ getOverallPartView WRITE setOverallPartView NOTIFY overallPartView_Notify)
    Q_PROPERTY(int currIndex READ getCurrIndex WRITE setCurrIndex NOTIFY currIndex_Notify)
    Q_PROPERTY(int currShowModeIndex READ getCurrShowModeIndex WRITE setCurrShowModeIndex
                   NOTIFY currShowModeIndex_Notify)
public:
    // One suspended area: the unique name of its model and its own key.
    struct AreaRecord
    {
        QString modelName;
        QString areaKey;
    };

    explicit SuspendedAreaSupportListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Every write notifies, also when the value is unchanged.
    QString getCurrModelUniqueName() const { return currModelUniqueName; }
    void setCurrModelUniqueName(const QString& name);
    bool getOverallPartView() const { return overallPartView; }
    void setOverallPartView(bool value);
    int getCurrIndex() const { return currIndex; }
    void setCurrIndex(int index);
    int getCurrShowModeIndex() const { return currShowModeIndex; }
    // Switches the shown list and rebuilds the tree from it.
    void setCurrShowModeIndex(int index);

    // Position in the shown list of the area behind a tree index; -1 for a
    // model row or an index that shows no area.
    Q_INVOKABLE int getIndex(QModelIndex index) const;
    // Chooses the area at index: multi adds its model to the selection,
    // otherwise the models of the areas from startIndex to index are the
    // selection. With the switch-view setting on, choosing the same area
    // again toggles between the area and the whole model.
    Q_INVOKABLE void setCurrSelectIndex(int index, bool multi, int startIndex);
    Q_INVOKABLE void setCurrSelectIndex(int index, bool multi) { setCurrSelectIndex(index, multi, 0); }
    Q_INVOKABLE void setCurrSelectIndex(int index) { setCurrSelectIndex(index, false, 0); }

    // Replaces one of the two area lists (0 the first, else the second);
    // the tree is rebuilt when that list is the shown one.
    void setAreas(int listIndex, const QVector<AreaRecord>& areas);
    const QStringList& selectedNames() const { return selected; }

signals:
    void currModelUniqueName_Notify();
    void overallPartView_Notify();
    void currIndex_Notify();
    void currShowModeIndex_Notify();

private:
    const QVector<AreaRecord>& activeAreas_() const;
    void rebuildTree_();

    QString currModelUniqueName;
    bool overallPartView = false;
    int currIndex = 0;
    int currShowModeIndex = 0;
    QVector<AreaRecord> areaLists[2];
    QStringList selected;
};

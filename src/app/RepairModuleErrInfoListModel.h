#pragma once

#include <QAbstractListModel>
#include <QList>

#include "app/RepairErrRecord.h"

class Model;

// Per-model error counts of the repair page with totals for its header, and
// two switches per model that decide whether reversed faces and
// self-intersections colour the model as faulty. GUI thread only.
class RepairModuleErrInfoListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool autoUpdateInfo READ getAutoUpdateInfo WRITE setAutoUpdateInfo NOTIFY autoUpdateInfo_Notify)
    Q_PROPERTY(int nowShowMode READ getNowShowMode WRITE setNowShowMode NOTIFY nowShowMode_Notify)
    Q_PROPERTY(int totalExcessShell READ getTotalExcessShell NOTIFY totalExcessShell_Notify)
    Q_PROPERTY(int totalBrokenHole READ getTotalBrokenHole NOTIFY totalBrokenHole_Notify)
    Q_PROPERTY(int totalBadSide READ getTotalBadSide NOTIFY totalBadSide_Notify)
    Q_PROPERTY(int totalReverse READ getTotalReverse NOTIFY totalReverse_Notify)
    Q_PROPERTY(bool totalReverseCheck READ getTotalReverseCheck WRITE setTotalReverseCheck NOTIFY
                   totalReverseCheck_Notify)
    Q_PROPERTY(int totalIntersect READ getTotalIntersect NOTIFY totalIntersect_Notify)
    Q_PROPERTY(bool totalIntersectCheck READ getTotalIntersectCheck WRITE setTotalIntersectCheck NOTIFY
                   totalIntersectCheck_Notify)
public:
    enum Roles {
        SceneModelNameRole = Qt::UserRole + 1,
        ExcessShellRole,
        BrokenHoleRole,
        BadSideRole,
        ReverseRole,
        IntersectRole,
        ReverseCheckRole,
        IntersectCheckRole
    };

    static RepairModuleErrInfoListModel* getInstance();
    ~RepairModuleErrInfoListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool getAutoUpdateInfo() const { return autoUpdateInfo; }
    void setAutoUpdateInfo(bool value);
    int getNowShowMode() const { return nowShowMode; }
    void setNowShowMode(int value);
    bool getTotalReverseCheck() const { return totalReverseCheck; }
    void setTotalReverseCheck(bool value);
    bool getTotalIntersectCheck() const { return totalIntersectCheck; }
    void setTotalIntersectCheck(bool value);
    int getTotalExcessShell() const;
    int getTotalBrokenHole() const;
    int getTotalBadSide() const;
    int getTotalReverse() const;
    int getTotalIntersect() const;

    // Sets a row's switch and recolours its model.
    Q_INVOKABLE void changeReverseCheck(int index, bool flag);
    Q_INVOKABLE void changeIntersectCheck(int index, bool flag);

    const QList<RepairErrRecord*>& records() const { return rows; }

public slots:
    // Brings the rows in line with the selected models when the repair page is shown.
    void softwareSwitchPageSlot();
    void updateAllInfoSlot();

signals:
    void autoUpdateInfo_Notify();
    void nowShowMode_Notify();
    void totalExcessShell_Notify();
    void totalBrokenHole_Notify();
    void totalBadSide_Notify();
    void totalReverse_Notify();
    void totalReverseCheck_Notify();
    void totalIntersect_Notify();
    void totalIntersectCheck_Notify();

private:
    RepairModuleErrInfoListModel() = default;
    bool rowsMatchScene_() const;
    void recolour_(const RepairErrRecord* row);
    int sum_(int RepairErrRecord::*field) const;

    bool autoUpdateInfo = false;
    quint8 nowShowMode = 0;
    bool totalReverseCheck = false;
    bool totalIntersectCheck = false;
    QList<RepairErrRecord*> rows;
};

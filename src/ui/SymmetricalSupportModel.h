#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QVector>
#include <QVector2D>
#include <QVector3D>

class Model;

// The candidate symmetry lines that the symmetric-support search found on a
// model. The user picks one, sees it in the view and hands it back to the
// search as the line the supports are mirrored about. The choice (index and
// switch) survives a new search result. One per process, GUI thread only.
class SymmetricalSupportModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int currSelectIndex READ getCurrSelectIndex NOTIFY currSelectIndex_Notify)
    Q_PROPERTY(bool symmetricalEnable READ getSymmetricalEnable NOTIFY symmetricalEnable_Notify)
public:
    enum Roles { NameRole = Qt::UserRole + 1 };

    // A line in the platform plane: point + direction is its second end.
    struct Line
    {
        QString name;
        QVector2D linePoint;
        QVector2D lineDirection;
        // Two triangles of the upright quad over the line that shows it.
        QVector<QVector3D> previewPoints;
    };

    static SymmetricalSupportModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int getCurrSelectIndex() const { return currSelectIndex; }
    bool getSymmetricalEnable() const { return symmetricalEnable; }

    // Confirms (accept) or cancels the chosen line.
    Q_INVOKABLE void applySymmetricalSupportBound(bool accept);
    // Chooses a line and switches it on; the chosen one again switches it
    // on or off.
    Q_INVOKABLE void setEnable(int index);
    Q_INVOKABLE void forceRefresh();
    Q_INVOKABLE void clear();

    // Rebuilds the lines from a search result on model: the points and the
    // directions are parallel lists. Shows the choice dialog when there is
    // at least one line, hides it otherwise.
    void setSymmetryLines(const QVector<QVector2D>& linePoints, const QVector<QVector2D>& lineDirections,
                          const Model* model);

    const QVector<Line>& lines() const { return entries; }

signals:
    void currSelectIndex_Notify();
    void symmetricalEnable_Notify();
    // The user confirmed or cancelled the chosen line; the symmetric-support
    // operation takes the line (or drops it) from the list.
    void symmetryApplied_Sig(bool accepted);

private:
    SymmetricalSupportModel() = default;

    int currSelectIndex = 0;
    bool symmetricalEnable = false;
    QVector<Line> entries;
};

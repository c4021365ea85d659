#pragma once

#include <QHash>
#include <QVector3D>
#include <QVector>

#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/CutModelSnapshot.h"
#include "tools/ToolsBase.h"

class Model;

// "cut": splits the target models by a plane, at once on the GUI thread.
// The value is "type,c,x1,y1,x2,y2": type 0, 1 or 2 cuts by the plane
// x, y or z = c; any other type by the plane that holds the line of sight
// through the screen line (x1, y1)-(x2, y2) of the 3D view. The first run
// appends the plane's three points and the targets' ids to the record, so
// that a redo cuts the same models by the same plane.
class CutOp : public ToolsBase
{
    Q_OBJECT
public:
    static constexpr op_type_t operationType = 31;

    static CutOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

private:
    CutOp();

    // The plane's points for the record's first run; false when the view
    // that a screen line needs has no size.
    bool planeFromFields_(const QStringList& fields, QVector3D points[3]) const;
    // The targets named by the record's ids that are still the models the
    // first run cut.
    QVector<Model*> recordedTargets_(const OperationRecord& record, const QStringList& fields) const;
    void removePart_(Model* part, quint64 serial) const;
    // A model that left the scene for good takes no undo along: its copies
    // are dropped.
    void forgetUncutOfGoneModels_();

    // Serials of the parts each cut made, per cut model, in the order of
    // the model's part history, so that undo removes those parts and never
    // a newer model that took a freed part's address.
    QHash<quint64, QVector<QVector<quint64>>> partSerials_;
    // Beside each entry there, the model as that cut found it (none for a
    // cut that kept it whole), so that undo gives it back exactly.
    std::unordered_map<quint64, std::vector<std::unique_ptr<CutModelSnapshot>>> uncut_;
};

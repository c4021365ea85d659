#pragma once

#include <QVector2D>
#include <QVector>

#include "tools/ToolsBase.h"

class AddSupportCtx;
class Model;

// "symmetrySupport": searches the current model for vertical mirror planes,
// given by their traces on the plate: every one ("auto") or the one nearest
// to a line drawn across the model ("byHand", value "x1,y1,x2,y2"). The
// chosen line is applied from the symmetrical-support list; the generator
// and the single placement then add every part with its mirror image.
class SymmetrySupportOp : public ToolsBase
{
    Q_OBJECT
public:
    static SymmetrySupportOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;
    void undo(OperationRecord& record) override;

    // Hands the symmetry settings to a run's working context.
    void applyTo(AddSupportCtx& ctx) const;

    Model* model = nullptr;
    // 0 "auto", 1 "byHand".
    quint8 mode = 0;
    float handLine[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool symmetryEnabled = false;
    QVector<QVector2D> resultPoints;
    QVector<QVector2D> resultVectors;
    QVector2D activeLinePoint;
    QVector2D activeLineVector;

public slots:
    void switchSupportMode_Slot(bool enable);
    // From the symmetrical-support list: the chosen entry, enabled and
    // accepted, becomes the active line; anything else switches it off.
    void applyChosenLine_Slot(bool accepted);

private:
    SymmetrySupportOp();
};

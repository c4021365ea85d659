#pragma once

#include <cstdint>

#include "meshedit/MeshEditOperation.h"

// "boolOperation": unites, subtracts or intersects two models of the scene.
// The value is "kind,first,second,keep,keepPosition" with the dialog's kinds
// 0 first + second, 1 first - second, 2 second - first, 3 first & second and
// the list positions of the two models. With keep the result is a new model
// and both sources stay; otherwise the first model takes the result and the
// second is taken out of the scene (kept for undo). Also the QML singleton
// that holds the dialog's model-picking state.
class BoolOperationOp : public MeshEditOperation
{
    Q_OBJECT
    Q_PROPERTY(bool srcSelectFlag READ getSrcSelectFlag WRITE setSrcSelectFlag NOTIFY srcSelectFlag_Notify)
    Q_PROPERTY(bool destSelectFlag READ getDestSelectFlag WRITE setDestSelectFlag NOTIFY destSelectFlag_Notify)
public:
    static BoolOperationOp* getInstance();

    bool gatherOperation(OperationRecord& record, QString type, QString value) override;
    void redo(OperationRecord& record) override;

    bool getSrcSelectFlag() const { return srcSelectFlag; }
    void setSrcSelectFlag(bool value);
    bool getDestSelectFlag() const { return destSelectFlag; }
    void setDestSelectFlag(bool value);

    Q_INVOKABLE int getSrcIndex() const { return srcIndex; }
    Q_INVOKABLE int getDestIndex() const { return destIndex; }

    bool srcSelectFlag = false;
    bool destSelectFlag = false;
    // Kind of the mesh boolean: 0 union, 1 first minus second, 2 intersection.
    uint8_t kind = 0;
    // -1 until a request is accepted.
    int srcIndex = -1;
    int destIndex = -1;
    int keepSources = 0;
    int keepPosition = 1;

public slots:
    void supportModeSwitchSlot(bool) {}

signals:
    void srcSelectFlag_Notify();
    void destSelectFlag_Notify();

private:
    BoolOperationOp();
};

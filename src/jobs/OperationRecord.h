#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

class Model;
class ToolsBase;

// The kind of a recorded step; the meaning of each value belongs to its operation.
typedef qint32 op_type_t;

// One step of a named operation, as gathered from its request and kept in
// the undo history. A plain value: copies share the model list and the text.
// The record does not own its models; a model may leave the scene while
// records still name it, so steps find their models through the live checks
// below, which go by the model's never-reused serial and not by its address.
struct OperationRecord
{
    // A further value whose reading belongs to the operation.
    union ExtraValue {
        bool flag;
        qint32 integer;
        double real;
    };

    OperationRecord();

    double params[6];
    Model* model = nullptr;
    QVector<Model*> models;
    op_type_t type = 0;
    ExtraValue extraValue;
    bool extraFlag = false;
    qint64 time = 0;
    ToolsBase* tool = nullptr;
    QString text;
    bool valid = true;

    // Serials of model and models, taken when the step was gathered.
    quint64 modelSerial = 0;
    QVector<quint64> modelSerials;

    // Takes the serials of the models the step names now; models that are
    // not in the scene get none and never count as live.
    void bindModelSerials();
    // The single target when it is still in the scene and not deleted.
    Model* liveModel() const;

    // Appends the models of the record that are still in the scene.
    static void getLiveModels(const OperationRecord& record, QVector<Model*>& out);
};

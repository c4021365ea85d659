#pragma once

#include <QMutex>
#include <QObject>
#include <QVector>
#include <QVector3D>

class Model;

// Faces picked for measuring, kept in each model's own coordinates so the
// markers move with their model. Written by the measuring overlay on the
// GUI thread, read by the marker pass on the render thread; all access
// under `mutex`. One per process.
class ApointFacesShow : public QObject
{
    Q_OBJECT
public:
    static ApointFacesShow* getInstance();

    // The face's corners (model coordinates) and the picked world point,
    // stored in model coordinates.
    void addFace(const QVector3D corners[3], Model* model, const QVector3D& worldPoint);
    // Drops the last face; nothing to drop is logged and changes nothing.
    void removeLastFace();
    void clear();
    // Drops every face of the model: call before the model is freed.
    void removeModel(const Model* model);
    int faceCount() const;

    mutable QMutex mutex;
    QVector<QVector3D> localPoints;
    // Three per face.
    QVector<QVector3D> faceCorners;
    // Not owned.
    QVector<Model*> models;
    int color = 0x0080FF;

private:
    ApointFacesShow() = default;
};

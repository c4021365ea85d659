#pragma once

#include <QVector2D>
#include <QtGlobal>

#include "layout/LayoutPart.h"

class Model;

// A model a layout works on, known by its never-reused serial as well as its
// address: the layout reads or moves it only while the scene still holds
// that model and it is not marked deleted, so a stale address is never
// followed. Copies are cheap.
class LayoutTarget
{
public:
    LayoutTarget() = default;
    explicit LayoutTarget(Model* model);

    // The model when it is in the scene and not deleted, else null.
    Model* live() const;
    quint64 serial() const { return serial_; }

    // Bakes the model's pending rotation and scale into its mesh, leaving
    // its re-place marker as it was (a layout is no edit of the mesh).
    void bake() const;
    // What the layouts see of the model: its box and position (read under
    // the model's lock) and a walk over its triangles under that lock.
    LayoutPart part() const;

    // Turns the model's mesh (and its supports and own axes) about its
    // origin and moves it so that a point q of the mesh ends at
    // rotate(q, angle) + position; the mesh is recentred on its box.
    void turnAndPlace(float angle, const QVector2D& position) const;

private:
    Model* model_ = nullptr;
    quint64 serial_ = 0;
};

#pragma once

#include <QMutex>
#include <QVector3D>

#include <list>
#include <unordered_map>
#include <vector>

class Model;
class QOpenGLBuffer;

// Support-point sprites of one model: positions and pick colours, three
// floats per point each.
struct PointBufferSet
{
    int pointCount = 0;
    QOpenGLBuffer* positions = nullptr;
    QOpenGLBuffer* pickColours = nullptr;
};

// The item being dragged: it receives the point under the cursor and its
// face normal, in the model's frame.
struct PickTarget
{
    Model* model = nullptr;
    int index = -1;
    QVector3D hitPoint;
    QVector3D normal;
};

// One request for the point under the cursor: kind 3 is made while dragging.
struct PickRequest
{
    Model* model = nullptr;
    std::vector<int> indices;
    quint8 kind = 0;
};

// Shared by the view's mouse handlers (GUI thread, under the render mutex)
// and the support-point sprite renderers (render thread, inside the paint):
// the per-model sprite buffers, the queue of pick requests for the point
// under the cursor and the drag state the handlers advance. Drag tracking
// stays off until something enables it; then a drag (state 2 or 3) queues a
// request per move for the target's model.
class CursorPickRequest
{
public:
    static CursorPickRequest* getInstance();

    void enqueue(PickRequest* request);
    // Takes the oldest request (the caller owns it); null when none.
    PickRequest* takeRequest();

    // Left press: the button is down.
    void mousePressed();
    // A move with a button held; true when the drag took it (the handler
    // then skips its other work).
    bool mouseDragged();
    // Left release: idle, no target.
    void mouseReleased();

    mutable QMutex mutex;
    std::list<PickRequest*> requests;
    std::unordered_map<Model*, PointBufferSet*> pointBuffers;
    bool enabled = false;
    // 0 idle, 1 button pressed, 2 or 3 dragging.
    quint8 dragState = 0;
    PickTarget* target = nullptr;

private:
    CursorPickRequest();
    // The hovered face point nearest the cursor, into the target.
    void requestForTarget_();
};

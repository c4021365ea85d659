#pragma once

#include <QMatrix4x4>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

#include "core/Box3f.h"
#include "core/GuiRenderLock.h"
#include "core/MeshElement.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"

// Frames of one model drawn from a thread of their own, as the render pass
// draws them: each under the render mutex, the placement read without the
// model's lock and the corners under it. Each frame notes the box the model
// fills on the plate, then runs `alsoInFrame` (what else the render pass does
// in a frame, such as a clear of supports put off while it painted).
class FramesOfModel
{
public:
    // Returns once the first frame is drawn.
    explicit FramesOfModel(Model* model, std::function<void()> alsoInFrame = {})
        : model_(model), alsoInFrame_(std::move(alsoInFrame)), thread_([this] { draw_(); })
    {
        while (!drawing_)
            QThread::yieldCurrentThread();
    }
    ~FramesOfModel() { stop(); }

    // The caller holds the render mutex, as a frame does.
    static Box3f drawnBox(const Model* model)
    {
        QMatrix4x4 placement;
        model->getModelMatrix(placement);
        Box3f box;
        box.setEmpty();
        QMutexLocker lock(&model->_m_mutex);
        for (const MeshElement* element : model->_m_mesh.elements)
            for (const QVector3D& v : element->_m_vertexDat)
                box.extend(placement.map(v));
        return box;
    }
    // The box as the GUI thread sees it now.
    static Box3f boxNow(const Model* model)
    {
        GuiRenderLock frame;
        return drawnBox(model);
    }
    // Equal but for the rounding a bake or a recentring leaves.
    static bool sameBox(const Box3f& a, const Box3f& b)
    {
        constexpr float tolerance = 0.01f;
        return std::fabs(a.minX - b.minX) < tolerance && std::fabs(a.maxX - b.maxX) < tolerance
               && std::fabs(a.minY - b.minY) < tolerance && std::fabs(a.maxY - b.maxY) < tolerance
               && std::fabs(a.minZ - b.minZ) < tolerance && std::fabs(a.maxZ - b.maxZ) < tolerance;
    }

    // GUI thread, not holding the render mutex: no frame after the one being drawn.
    void stop()
    {
        {
            GuiRenderLock frame;
            stopped_ = true;
        }
        if (thread_.joinable())
            thread_.join();
    }
    // Once stopped: how many frames drew a box that is neither of these.
    int framesShowingNeither(const Box3f& before, const Box3f& after) const
    {
        int count = 0;
        for (const Box3f& b : boxes_)
            count += !sameBox(b, before) && !sameBox(b, after);
        return count;
    }
    int frameCount() const { return int(boxes_.size()); }

private:
    void draw_()
    {
        for (;;) {
            {
                QMutexLocker frame(&ViewStatePort::renderMutex());
                if (stopped_)
                    return;
                boxes_.push_back(drawnBox(model_));
                if (alsoInFrame_)
                    alsoInFrame_();
            }
            drawing_ = true;
            QThread::yieldCurrentThread();
        }
    }

    Model* model_;
    std::function<void()> alsoInFrame_;
    bool stopped_ = false; // under the render mutex
    std::atomic<bool> drawing_{false};
    std::vector<Box3f> boxes_;
    std::thread thread_;
};

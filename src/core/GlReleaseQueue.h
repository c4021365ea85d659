#pragma once

class QOpenGLBuffer;
class QOpenGLContextGroup;

// GPU buffers outlive the thread that drops them: a model or a support part
// is often freed on the GUI or the job thread, where the 3D view's context
// is not current. Such buffers wait here until the view's next frame frees
// them with its context current. A buffer dropped where that context (or
// one sharing with it) is current is freed at once.
class GlReleaseQueue
{
public:
    // The share group of the view's context; null forgets it (then every
    // buffer waits for the next drain).
    static void setRenderGroup(QOpenGLContextGroup* group);

    // Takes ownership of the buffer; null is ignored.
    static void release(QOpenGLBuffer* buffer);

    // Render thread, the view's context current: frees every waiting buffer
    // and returns how many there were.
    static int drain();

    static int pendingCount();
};

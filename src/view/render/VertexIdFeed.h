#pragma once

class QOpenGLBuffer;
class QOpenGLFunctions;

// The "vertexId" attribute of the pick programs on drivers whose shaders
// have no gl_VertexID: per vertex the pair (index / 65536, index % 65536),
// both exact in a float, for indices 0 .. n-1 of a draw that starts at
// vertex 0. One buffer serves every draw; it grows to the largest draw.
class VertexIdFeed
{
public:
    VertexIdFeed() = default;
    ~VertexIdFeed();
    VertexIdFeed(const VertexIdFeed&) = delete;
    VertexIdFeed& operator=(const VertexIdFeed&) = delete;

    // Points attribute `location` at the ids of vertices 0 .. vertexCount-1
    // and enables it; the caller's array buffer binding is left unbound.
    void attach(QOpenGLFunctions* gl, int location, int vertexCount);

private:
    QOpenGLBuffer* buffer_ = nullptr;
    int capacity_ = 0;
};

/*
 * Draws the debug segments as coloured lines, keeping the expanded vertices in a static array
 * between frames so that they are rebuilt only when the list is dirty.
 */
#include "view/render/DebugLines.h"

#include <QVector>

#include "core/DebugLineList.h"
#include "view/render/RenderBase.h"
#include "view/render/RenderProxy.h"

namespace {

// Position and colour of both ends of every segment, as the "line" renderer
// takes them.
QVector<float> lineVertices(const std::vector<DebugLineList::Segment>& segments)
{
    QVector<float> floats;
    floats.reserve(int(segments.size()) * 12);
    for (const DebugLineList::Segment& s : segments) {
        // Each end takes six floats, so a segment takes 12; a value of 0xFF8000 gives r 1, g about
        // 0.502 and b 0.
        const float r = ((s.value >> 16) & 0xff) / 255.0f;
        const float g = ((s.value >> 8) & 0xff) / 255.0f;
        const float b = (s.value & 0xff) / 255.0f;
        for (const QVector3D& p : {s.from, s.to})
            floats << p.x() << p.y() << p.z() << r << g << b;
    }
    return floats;
}

} // namespace

void paintDebugLines()
{
    static QVector<float> vertices;
    DebugLineList* list = DebugLineList::getInstance();
    if (list->isDirty()) {
        // Cleared before the segments are read, so a change flagged during the rebuild stays
        // flagged for the next frame.
        list->setDirty(false);
        vertices = lineVertices(list->segments());
    }
    if (vertices.isEmpty())
        return;
    RenderBase* line = RenderProxy::getInstance()->getRenderByName("line");
    if (!line)
        return;
    const float width = 2.0f;
    line->bind(&width);
    line->setExtraPara(nullptr, QString());
    line->setDat(5, vertices.constData(), vertices.size());
    line->draw();
    const bool depthOn = true;
    line->setExtraPara(&depthOn, QString());
    line->release();
}

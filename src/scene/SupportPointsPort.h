#pragma once

#include <QVector>

class Model;
class QOpenGLBuffer;

// The suggested support points of a model (those of the support-point
// finder of its support group) as the area selection reads them: it draws
// them into its pick image and shows the selected ones. The layer that owns
// the finder implements it and start-up installs it; until then no model
// has suggested points.
class SupportPointsPort
{
public:
    static SupportPointsPort* instance();
    static void install(SupportPointsPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(SupportPointsPort* (*maker)());

    virtual ~SupportPointsPort();

    // Render thread: the points' vertex buffer (three floats each, in the
    // model's frame) and their number; null and 0 while there are none or
    // while the finder is rebuilding them. Finds groups, never makes one.
    virtual QOpenGLBuffer* pointsVertexBuffer(Model* model);
    virtual int pointCount(Model* model);
    // A copy of the points' coordinates, three floats each.
    virtual QVector<float> pointCoordinates(Model* model);
};

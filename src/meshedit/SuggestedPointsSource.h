#pragma once

#include "scene/SupportPointsPort.h"

class DetermineSupPnt;

// Hands the view the points the support-point finder of a model's support
// group suggested, so that an area selection can pick them and the point
// completion can walk on from them.
class SuggestedPointsSource : public SupportPointsPort
{
public:
    static SuggestedPointsSource* getInstance();

    QOpenGLBuffer* pointsVertexBuffer(Model* model) override;
    int pointCount(Model* model) override;
    // Empty while the finder is rebuilding its points.
    QVector<float> pointCoordinates(Model* model) override;

private:
    SuggestedPointsSource() = default;
    // The finder of the model's group, when the group exists.
    static DetermineSupPnt* finderOf(const Model* model);
};

#pragma once

#include <QVector3D>

class ElementMesh;

// One input of a slicing run: a mesh in local coordinates placed at
// `position`, with the edge compensation and shrinkage of its profile and the
// grey levels its image uses. The run reads it from several workers; only the
// image pass of the main job writes the grey fields.
struct SlicerElement
{
    enum Kind { model = 0, support = 1, raft = 2, secondMesh = 3, thirdMesh = 4 };

    ElementMesh* mesh = nullptr;
    int modelId = -1;
    QVector3D position;
    int kind = model;
    // Local box of the mesh.
    QVector3D boxMin, boxMax;

    bool bBottomInnerOutterCircleOffsetEnable = false;
    bool bInnerOutterCircleOffsetEnable = false;
    float circleParityDifference = 0.0f;
    float bottomInnerCircleOffset = 0.0f;
    float bottomOutterCircleOffset = 0.0f;
    float innerCircleOffset = 0.0f;
    float outterCircleOffset = 0.0f;
    // Layers counted as bottom layers for the bottom offsets.
    int bottomLayerCount = 0;

    bool shrinkage = false;
    float shrinkX = 1.0f;
    float shrinkY = 1.0f;

    bool antiAliasing = true;
    int fullGreyLevel = 255;
    int upperGreyLevel = 255;
    int lowerGreyLevel = 0;
    bool imageBlur = false;
    int imageBlurPixel = 0;
};

#pragma once

#include <QMatrix4x4>
#include <QVector3D>

class Model;

// The view inputs that several renderers compute the same way, read from
// WindowOpPara, RenderViewState, the printer's parameters and the settings.
class RenderInputs
{
public:
    // Camera x scene rotation.
    static QMatrix4x4 viewMatrix();
    // The camera's projection.
    static QMatrix4x4 projectionMatrix();
    // The model's full placement: the motion offset when it is the model in
    // its load-in motion, then Model::getModelMatrix. Identity for null.
    static QMatrix4x4 modelPlacement(const Model* model);
    // Position with lift, the motion offset, then the rotation; no scale.
    // Identity for null.
    static QMatrix4x4 modelAttached(const Model* model);

    // The visible box of the layer view by the section axis: with a model the
    // planes cut along x, y or z; without one the box is unbounded (1e7).
    static void visibleBox(bool withModel, QVector3D* min, QVector3D* max);
    // The printable volume, less the build-area offsets when they are on.
    static void machineCube(QVector3D* min, QVector3D* max);
    // The shaded colour of a model (selected, hovered, own colour), 0..1.
    static QVector3D modelColour(const Model* model);
    // The global "lightIntensity"; 1 when the setting is absent, so a fresh
    // installation is lit rather than black.
    static float lightIntensity();
};

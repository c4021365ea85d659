#pragma once

// A scene for whole automatic runs: models with overhangs placed on (or
// above) the plate, the support parameters of a typical resin print, a run
// as the job queue makes it, and slicing the result.

#include <QCoreApplication>
#include <QVector2D>
#include <QVector3D>

#include <memory>
#include <vector>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "slicer/SliceRunSettings.h"
#include "support/MeshGenerators.h"
#include "OverhangModels.h"
#include "support/SupportEngine.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "supportmode/SupportSet.h"

namespace AutoSupportScene {

using MeshGenerators::TriangleList;

inline void useTypicalParameters()
{
    SupportPara* p = SupportPara::getInstance();
    p->supportDensity = 50;
    p->autoSupportAngle = 45;
    p->supportLengthMin = 1.0;
    p->supportMiddleShape = "Cylinder";
    p->supportMiddleDiameter = 0.8;
    p->supportMiddleMaxConnectAngle = 45;
    p->supportTipShape = "Cone";
    p->supportTipLength = 2.0;
    p->supportTipUpDiameter = 0.4;
    p->supportTipDownDiameter = 0.8;
    p->supportTipTouchDepth = 0.2;
    p->supportTouchTipShape = "None";
    p->supportTouchTipDiameter = 0.5;
    p->supportTouchTailShape = "None";
    p->supportTouchTailDiameter = 0.5;
    p->supportTailTouchDepth = 0.2;
    p->supportTouchTailPoint = 1;
    p->supportMiddleSmallPillarShape = "None";
    p->supportMiddleSmallPillarDiameter = 0.6;
    p->supportMiddleSmallPillarUpperContactDepth = 0.2;
    p->supportMiddleSmallPillarLowerContactDepth = 0.2;
    p->supportConnMinHeight = 2.0;
    p->supportCrossWidth = 8.0;
    p->supportBottomShape = "None";
    p->supportBottomThickness = 0.5;
    p->raftShape = "None";
    p->raftThickness = 1.0;
    p->supportEnhancedAutomaticEnable = false;
}

// A prism of the profile (x, z) swept along y, with caps made of the given
// convex pieces of the profile (each listed counter-clockwise), so that
// profiles that are not star-shaped can be built.
inline TriangleList extrudePieces(const std::vector<QVector2D>& profile,
                                  const std::vector<std::vector<QVector2D>>& pieces, float y0, float y1)
{
    auto at = [](const QVector2D& p, float y) { return QVector3D(p.x(), y, p.y()); };
    TriangleList out;
    for (size_t i = 0; i < profile.size(); ++i) {
        const QVector2D& a = profile[i];
        const QVector2D& b = profile[(i + 1) % profile.size()];
        MeshGenerators::addQuad(out, at(b, y0), at(a, y0), at(a, y1), at(b, y1));
    }
    for (const auto& piece : pieces)
        for (size_t i = 1; i + 1 < piece.size(); ++i) {
            out.insert(out.end(), {at(piece[0], y0), at(piece[i], y0), at(piece[i + 1], y0)});
            out.insert(out.end(), {at(piece[0], y1), at(piece[i + 1], y1), at(piece[i], y1)});
        }
    OverhangModels::orientOutward(out);
    return out;
}

// Two legs 3 wide under a bar 3 thick, spanning an opening 10 wide and 6
// high; 6 deep.
inline TriangleList arch()
{
    const std::vector<QVector2D> profile{{0, 0},   {3, 0},   {3, 6},  {13, 6}, {13, 0},
                                         {16, 0},  {16, 6},  {16, 9}, {0, 9},  {0, 6}};
    return extrudePieces(profile,
                         {{{0, 0}, {3, 0}, {3, 6}, {0, 6}},
                          {{13, 0}, {16, 0}, {16, 6}, {13, 6}},
                          {{0, 6}, {3, 6}, {13, 6}, {16, 6}, {16, 9}, {0, 9}}},
                         0, 6);
}

// A closed box 12 wide and 10 high with a closed hollow 8 wide and 6 high
// inside: the hollow's ceiling can only be supported from its floor.
inline TriangleList boxWithInnerCeiling()
{
    TriangleList t = MeshGenerators::cube(QVector3D(0, 0, 0), 12);
    TriangleList inner = MeshGenerators::cube(QVector3D(2, 2, 2), 8);
    // The hollow's faces look into it.
    for (size_t i = 0; i + 2 < inner.size(); i += 3)
        std::swap(inner[i + 1], inner[i + 2]);
    t.insert(t.end(), inner.begin(), inner.end());
    return t;
}

// The model in the scene with its lowest point lift above the plate.
inline Model* addModel(const TriangleList& triangles, float lift)
{
    auto* model = new Model(QStringLiteral("part.stl"));
    MeshGenerators::addTo(model->_m_mesh, triangles);
    model->finishMeshUpdate(false, false);
    model->_m_lift = lift;
    ModelSet::getInstance()->addModel(model);
    return model;
}

// One automatic run as the job queue makes it: prepare, the group's job
// body, then its completion slot.
inline void run(SupportGroup* group, bool wholeModel)
{
    group->engine->preprocess(group->modelId, nullptr);
    group->prepareAutoSupportRun(wholeModel);
    group->exec();
    group->supportAddDone_Slot(group);
}

// A printer 40 x 40 x 50 mm with 0.1 mm pixels and 0.1 mm layers.
inline SliceRunSettings printer()
{
    SliceRunSettings s;
    s.machineWidth = 40;
    s.machineDepth = 40;
    s.machineHeight = 50;
    s.resolutionX = 400;
    s.resolutionY = 400;
    s.current.layerHeight = 0.1;
    s.current.maxGreyLevel = 255;
    s.current.bAntiAliasing = false;
    auto walk = std::make_shared<LayerWalkInputs>();
    walk->currentProfile = walk->defaultProfile = "current";
    walk->profiles["current"] = s.current;
    walk->buildHeight = s.machineHeight;
    s.walk = walk;
    return s;
}

} // namespace AutoSupportScene

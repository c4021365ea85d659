#pragma once

#include "core/ElementMesh.h"
#include "formats/SlicerJobLayerSource.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "SlicedScene.h"
#include "../../support/MeshGenerators.h"
#include "../../support/SlicingPool.h"

#include <memory>

// A sphere of 6 mm radius sliced by the slicer into 0.4 mm layers of
// 200 x 120 pixels on a 40 x 24 mm plate, installed through the slicing
// job's layer source, with a printer of that screen.
class SlicedSphere
{
public:
    static constexpr int width = 200;
    static constexpr int height = 120;

    // Once per test case; check job->sliceDataValid afterwards.
    void setUp()
    {
        scene.setUp();
        const float r = 6.0f;
        addSlicedModel(pool, mesh, MeshGenerators::sphere(r, 24, 48, QVector3D(0, 0, r)));
        job.reset(new SlicerJob(&pool));
        job->setPlatform(40, 24);
        job->setRunParameters(0.4f, 100.0f, width, height);
        job->exec();
        source.reset(new SlicerJobLayerSource(*job, pool));
        SliceFileFormat::setLayerSource(source.get());

        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        m->resolutionX = width;
        m->resolutionY = height;
        m->machineWidth = 40;
        m->machineDepth = 24;
        m->machineHeight = 100;
        m->projectType = QStringLiteral("Normal");
    }

    SlicedScene scene;
    ElementMesh mesh;
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    std::unique_ptr<SlicerJobLayerSource> source;
};

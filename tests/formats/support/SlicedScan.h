#pragma once

#include "common/ScannedMeshes.h"
#include "core/ElementMesh.h"
#include "formats/SlicerJobLayerSource.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "SlicedScene.h"
#include "../../support/SlicingPool.h"

#include <memory>

// A scan of 50 mm sliced by the slicer into 0.5 mm layers on a printer's
// plate and grid: "wuson" (a figurine with open edges) or "pebble pair"
// (two closed lumps standing apart, two shells). Without the scan's file
// job stays empty.
class SlicedScan
{
public:
    static constexpr float size = 50.0f;
    static constexpr float layerHeight = 0.5f;

    void slice(const QString& name, int width, int height, double plateWidth, double plateDepth)
    {
        const ScannedMeshes::TriangleList triangles = placedTriangles(name);
        if (triangles.empty())
            return;
        addSlicedModel(pool, mesh, triangles);
        job.reset(new SlicerJob(&pool));
        job->setPlatform(float(plateWidth), float(plateDepth));
        job->setRunParameters(layerHeight, 100.0f, width, height);
        job->exec();
        source.reset(new SlicerJobLayerSource(*job, pool));
    }

    // Makes this the result the writers save, with its print values in
    // the scene's summary.
    void install(SlicedScene& scene)
    {
        SliceFileFormat::setLayerSource(source.get());
        CurrentMachinePara* m = CurrentMachinePara::getInstance();
        m->layerHeight = layerHeight;
        m->machineHeight = 100;
        m->bottomLayerCount = 3;
        m->normalExposureTime = 2;
        m->bottomLayerExposureTime = 20;
        m->zipExportFormat = QStringLiteral("png");
        // The summary a slicing run leaves for the preview: its layer count,
        // the printer's motion and the resin volume of the sliced layers.
        const PrintSummary run = job->runSummary();
        scene.preview->editPrintSummary([&run](PrintSummary& s) { s = run; });
    }

    // The scan's triangles as they stand on the plate when sliced.
    static ScannedMeshes::TriangleList placedTriangles(const QString& name)
    {
        ScannedMeshes::TriangleList triangles = trianglesNamed_(name);
        // Off the plate's middle, so that a mirror left undone moves it.
        for (QVector3D& p : triangles)
            p += QVector3D(20.0f, 5.0f, 0.0f);
        return triangles;
    }

    ElementMesh mesh;
    SlicerJobPool pool;
    std::unique_ptr<SlicerJob> job;
    std::unique_ptr<SlicerJobLayerSource> source;

private:
    static ScannedMeshes::TriangleList trianglesNamed_(const QString& name)
    {
        if (name == QLatin1String("pebble pair")) {
            // Two lumps of 24 mm and 18 mm, 8 mm apart along x.
            ScannedMeshes::TriangleList one = ScannedMeshes::pebble(), two = ScannedMeshes::pebble();
            ScannedMeshes::fit(one, 24.0f);
            ScannedMeshes::fit(two, 18.0f);
            for (QVector3D& p : one)
                p += QVector3D(-size / 2 + 12.0f, 0, 0);
            for (QVector3D& p : two)
                p += QVector3D(size / 2 - 9.0f, 4.0f, 0);
            ScannedMeshes::TriangleList both = one;
            both.insert(both.end(), two.begin(), two.end());
            // Raised so that the pair is as tall as the scans.
            for (QVector3D& p : both)
                p.setZ(p.z() * (size / 24.0f));
            return both;
        }
        for (const ScannedMeshes::Scan& s : ScannedMeshes::scans())
            if (name == QLatin1String(s.name))
                return ScannedMeshes::load(s, size);
        return {};
    }
};

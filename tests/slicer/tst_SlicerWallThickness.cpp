// The wall-thickness figure the statistics pass records per layer.
#include "core/ElementMesh.h"
#include "slicer/SlicerElement.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "../support/MeshGenerators.h"
#include "../support/SlicingPool.h"

#include <QtTest>

#include <cmath>

namespace {

// A square tube standing on the plate: outer side 2 * outer, hole side
// 2 * inner, both centred on the origin.
MeshGenerators::TriangleList squareTube(float outer, float inner, float height)
{
    const QVector2D corner[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    auto at = [&](int k, float half, float z) {
        const QVector2D c = corner[k % 4] * half;
        return QVector3D(c.x(), c.y(), z);
    };
    MeshGenerators::TriangleList t;
    for (int k = 0; k < 4; ++k) {
        MeshGenerators::addQuad(t, at(k, outer, 0), at(k + 1, outer, 0), at(k + 1, outer, height), at(k, outer, height));
        MeshGenerators::addQuad(t, at(k + 1, inner, 0), at(k, inner, 0), at(k, inner, height), at(k + 1, inner, height));
        MeshGenerators::addQuad(t, at(k, outer, height), at(k + 1, outer, height), at(k + 1, inner, height),
                                at(k, inner, height));
        MeshGenerators::addQuad(t, at(k, outer, 0), at(k, inner, 0), at(k + 1, inner, 0), at(k + 1, outer, 0));
    }
    return t;
}

// A model sliced into 0.5 mm layers on a 100 x 60 mm plate.
struct SlicedModel
{
    explicit SlicedModel(const MeshGenerators::TriangleList& triangles) : job(&pool)
    {
        addSlicedModel(pool, mesh, triangles);
        job.setPlatform(100, 60);
        job.workerLimit = 2;
        job.setRunParameters(0.5f, 200.0f, 1000, 600);
    }

    // The largest figure recorded for the layer cut at z after a run; -1
    // when the run failed.
    float figureAfterRun(float z)
    {
        job.exec();
        if (!job.sliceDataValid)
            return -1.0f;
        return pool.maxSecondValueAt(z);
    }

    ElementMesh mesh;
    SlicerJobPool pool;
    SlicerJob job;
};

float figureAfterRun(const MeshGenerators::TriangleList& triangles, float z)
{
    SlicedModel model(triangles);
    return model.figureAfterRun(z);
}

} // namespace

class tst_SlicerWallThickness : public QObject
{
    Q_OBJECT
private slots:
    void figurePerLayer_data();
    void figurePerLayer();
    void runWithoutTheFiguresKeepsTheRest();
};

void tst_SlicerWallThickness::figurePerLayer_data()
{
    QTest::addColumn<float>("inner");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    // Whether a 1 mm minimum wall reports the layer (figure below 1 mm).
    QTest::addColumn<bool>("thin");
    // A 10 mm square; the cell is 10 / 60 mm. The figure is the distance
    // from an outer sample to a hole sample, so never below the wall; the
    // samples that stop last are at most the corner diagonal away, give or
    // take the cell they are counted in.
    const float cell = 10.0f / 60.0f;
    const float diagonal = std::sqrt(2.0f);
    for (float wall : {0.5f, 0.75f, 1.0f, 1.5f})
        QTest::newRow(qPrintable(QStringLiteral("%1 mm wall").arg(wall)))
            << 5.0f - wall << wall << wall * diagonal + cell << (wall < 1.0f);
    QTest::newRow("solid block: half its width") << 0.0f << 5.0f - cell << 5.0f + cell << false;
}

void tst_SlicerWallThickness::figurePerLayer()
{
    QFETCH(float, inner);
    QFETCH(float, low);
    QFETCH(float, high);
    QFETCH(bool, thin);
    const auto model = inner > 0 ? squareTube(5, inner, 4) : MeshGenerators::cube(QVector3D(-5, -5, 0), 10);
    const float figure = figureAfterRun(model, 1.25f);
    QVERIFY2(figure >= low && figure <= high, qPrintable(QString::number(figure)));
    QCOMPARE(figure < 1.0f, thin);
}

void tst_SlicerWallThickness::runWithoutTheFiguresKeepsTheRest()
{
    const auto tube = squareTube(5, 4, 4);
    SlicedModel model(tube);
    QVERIFY(model.job.result()->wallThicknessMeasured);
    model.job.measureWallThickness = false;
    QCOMPARE(model.figureAfterRun(1.25f), 0.0f);
    QVERIFY(!model.job.result()->wallThicknessMeasured);
    const int layers = model.job.layerCount();
    const double volume = model.job.resinVolume();
    const float area = model.pool.maxFirstValueAt(1.25f);

    // Measured again, the figures are those of a run that always measured
    // them, and nothing else moved.
    model.job.measureWallThickness = true;
    const float figure = model.figureAfterRun(1.25f);
    QVERIFY(model.job.result()->wallThicknessMeasured);
    QCOMPARE(figure, figureAfterRun(tube, 1.25f));
    QVERIFY(figure > 0.5f);
    QCOMPARE(model.job.layerCount(), layers);
    QCOMPARE(model.job.resinVolume(), volume);
    QCOMPARE(model.pool.maxFirstValueAt(1.25f), area);
}

QTEST_MAIN(tst_SlicerWallThickness)
#include "tst_SlicerWallThickness.moc"

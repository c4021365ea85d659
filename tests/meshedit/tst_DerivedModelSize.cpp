// Models made from other models (split pieces, a boolean's result beside its
// sources, extracted and cut-out pieces) know their size: a size typed for
// them scales them by a finite factor, the bake keeps every corner finite,
// and undo brings their mesh back. A size asked of an extent of zero is
// refused with a message.
#include <QTest>

#include <algorithm>
#include <cmath>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "meshedit/support/EditScene.h"
#include "scene/AreaSelectData.h"
#include "scene/CurrentModelPara.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

using editscene::TriangleList;

namespace {

TriangleList twoCubes()
{
    TriangleList cubes = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    const TriangleList second = MeshGenerators::cube(QVector3D(20, 0, 0), 6);
    cubes.insert(cubes.end(), second.begin(), second.end());
    return cubes;
}

// A model as a loader leaves it: with its stored size.
Model* addLoaded(const TriangleList& triangles)
{
    Model* model = editscene::addModel(triangles);
    model->saveLoadedSize();
    return model;
}

void makeCurrent(Model* model)
{
    for (Model* m : ModelSet::getInstance()->models())
        m->_m_selected = false;
    WindowOpPara::getInstance()->currentModel = model;
    CurrentModelPara::getInstance()->updateCurrentModel(model);
}

// The models the request added to the scene.
QVector<Model*> newModels(const std::vector<Model*>& before)
{
    QVector<Model*> added;
    for (Model* m : ModelSet::getInstance()->models())
        if (std::find(before.begin(), before.end(), m) == before.end())
            added.push_back(m);
    return added;
}

QVector<Model*> splitPieces(const QString& value)
{
    addLoaded(twoCubes());
    const std::vector<Model*> before = ModelSet::getInstance()->models();
    editscene::runAndWait("splitModel", "", value);
    return newModels(before);
}

QVector<Model*> booleanKeepingSources()
{
    Model* first = addLoaded(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    // Overlapping without a face in the plane of another's: the boolean
    // refuses cubes that share planes, whose union it does not close.
    Model* second = addLoaded(MeshGenerators::cube(QVector3D(0, 0, 0), 10));
    second->_m_position = first->_m_position + QVector3D(4, 3, 2);
    WindowOpPara::getInstance()->currentModel = first;
    const std::vector<Model*> before = ModelSet::getInstance()->models();
    editscene::runAndWait("boolOperation", "", "0,0,1,1,1");
    return newModels(before);
}

QVector<Model*> extractedPiece()
{
    Model* source = addLoaded(twoCubes());
    editscene::runAndWait("extractConnTris", "", "");
    WindowOpPara* view = WindowOpPara::getInstance();
    view->hoveredModel = source;
    view->hoveredFaceIndex = 0;
    const std::vector<Model*> before = ModelSet::getInstance()->models();
    editscene::runAndWait("extractConnTris", "", "");
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;
    return newModels(before);
}

QVector<Model*> cutOutPiece()
{
    TriangleList cube = MeshGenerators::cube(QVector3D(0, 0, 0), 10);
    // The selected faces sit at the end of their element, as the highlight leaves them.
    std::rotate(cube.begin() + 6, cube.begin() + 12, cube.end());
    Model* model = addLoaded(cube);
    AreaSelectData* selection = AreaSelectData::getInstance();
    selection->currentModel = model;
    selection->faceMask = QVector<char>(12, 0);
    selection->elementCounts[selection->elementBuffer] = {2};
    const std::vector<Model*> before = ModelSet::getInstance()->models();
    editscene::runAndWait("selTrisDigOut", "2,0,0", "");
    return newModels(before);
}

bool allFinite(const std::vector<QVector3D>& corners)
{
    return std::all_of(corners.begin(), corners.end(), [](const QVector3D& v) {
        return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
    });
}

bool sameCorners(const std::vector<QVector3D>& a, const std::vector<QVector3D>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] - b[i]).length() > 1e-3f)
            return false;
    return true;
}

} // namespace

class TestDerivedModelSize : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanupTestCase();
    void derivedModelsScaleBySize_data();
    void derivedModelsScaleBySize();
    void sizeOfAZeroExtentIsRefused();
};

void TestDerivedModelSize::init()
{
    editscene::clear();
}

void TestDerivedModelSize::cleanupTestCase()
{
    editscene::clear();
}

void TestDerivedModelSize::derivedModelsScaleBySize_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("split by shared edges") << 0 << 2;
    QTest::newRow("split by grid") << 1 << 2;
    QTest::newRow("boolean keeping its sources") << 2 << 1;
    QTest::newRow("extracted piece") << 3 << 1;
    QTest::newRow("cut-out piece") << 4 << 1;
}

void TestDerivedModelSize::derivedModelsScaleBySize()
{
    QFETCH(int, kind);
    QFETCH(int, expected);
    QVector<Model*> made;
    switch (kind) {
    case 0: made = splitPieces("0,0"); break;
    case 1: made = splitPieces("1,0"); break;
    case 2: made = booleanKeepingSources(); break;
    case 3: made = extractedPiece(); break;
    default: made = cutOutPiece(); break;
    }
    QCOMPARE(made.size(), expected);
    for (Model* model : qAsConst(made)) {
        const Vec3d stored = model->_m_loadedSize;
        QVERIFY2(std::fabs(stored.x - double(model->_m_boxSize.x())) < 1e-4 &&
                     std::fabs(stored.z - double(model->_m_boxSize.z())) < 1e-4,
                 qPrintable(QStringLiteral("stored %1 %2 %3").arg(stored.x).arg(stored.y).arg(stored.z)));
        makeCurrent(model);
        const std::vector<QVector3D> original = editscene::corners(model);
        const double wanted = 2 * stored.x;
        editscene::runAndWait("scale", "xsize", QString::number(wanted));
        QVERIFY(std::isfinite(model->_m_scale.x));
        QVERIFY(std::fabs(model->_m_scale.x - 2.0) < 1e-4);
        model->applyTransform(false, nullptr, nullptr);
        QVERIFY(allFinite(editscene::corners(model)));
        QVERIFY(std::fabs(model->_m_boxSize.x() - wanted) < 1e-3);

        editscene::undoAndWait();
        QCOMPARE(model->_m_scale.x, 1.0);
        model->applyTransform(false, nullptr, nullptr);
        QVERIFY(sameCorners(editscene::corners(model), original));
    }
}

// A flat square has no height: a height typed for it cannot become a factor.
void TestDerivedModelSize::sizeOfAZeroExtentIsRefused()
{
    const QVector3D a(0, 0, 0), b(10, 0, 0), c(10, 10, 0), d(0, 10, 0);
    Model* flat = addLoaded({a, b, c, a, c, d});
    QCOMPARE(flat->_m_loadedSize.z, 0.0);
    makeCurrent(flat);
    const int records = ToolsProxy::getInstance()->history().size();
    for (const char* type : {"zsize", "zsizeadd"}) {
        WindowOpPara::getInstance()->setProgressText(QString());
        editscene::runAndWait("scale", type, "5");
        QCOMPARE(flat->_m_scale.z, 1.0);
        QCOMPARE(ToolsProxy::getInstance()->history().size(), records);
        QVERIFY2(WindowOpPara::getInstance()->getProgressText().contains("no size"),
                 qPrintable(WindowOpPara::getInstance()->getProgressText()));
    }
    // The other axes have an extent and take a size as before.
    editscene::runAndWait("scale", "xsize", "20");
    QVERIFY(std::fabs(flat->_m_scale.x - 2.0) < 1e-6);
}

QTEST_MAIN(TestDerivedModelSize)
#include "tst_DerivedModelSize.moc"

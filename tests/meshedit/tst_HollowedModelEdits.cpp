// Edits that rebuild the mesh of a hollowed scan: the elements the model
// marks as its cavity (which the automatic supports skip) are its cavity
// again afterwards, and the undo gives the old marks back.

#include <QTest>

#include <algorithm>
#include <map>
#include <numeric>
#include <tuple>
#include <vector>

#include "common/ScannedMeshes.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "meshedit/support/EditScene.h"
#include "scene/AreaSelectData.h"
#include "settings/support/SettingsFixture.h"
#include "view/WindowOpPara.h"

namespace hollowededits {

struct Marks
{
    double cavityVolume = 0;
    int cavityTriangles = 0;
    // Edge-connected shells holding marked and unmarked triangles both.
    int mixedShells = 0;
};

int rootOf(std::vector<int>& parent, int i)
{
    while (parent[size_t(i)] != i)
        i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

// The model's triangles welded by equal corners into shells, and how the
// cavity marks fall on them.
Marks marksOf(Model* model)
{
    using Point = std::tuple<float, float, float>;
    std::vector<std::array<QVector3D, 3>> triangles;
    std::vector<char> marked;
    MeshIterator it(&model->_m_mesh);
    std::array<QVector3D, 3> t;
    while (it.nextLiveTriangle(t.data())) {
        const int e = it.currentTriangleRef().element;
        triangles.push_back(t);
        marked.push_back(model->_m_innerShellFirst >= 0 && e >= model->_m_innerShellFirst
                         && e <= model->_m_innerShellLast);
    }
    std::vector<int> parent(triangles.size());
    std::iota(parent.begin(), parent.end(), 0);
    std::map<std::pair<Point, Point>, int> firstOnEdge;
    for (size_t i = 0; i < triangles.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            const QVector3D &a = triangles[i][size_t(k)], &b = triangles[i][size_t((k + 1) % 3)];
            const auto edge = std::minmax(Point(a.x(), a.y(), a.z()), Point(b.x(), b.y(), b.z()));
            const auto found = firstOnEdge.emplace(edge, int(i)).first;
            parent[size_t(rootOf(parent, int(i)))] = rootOf(parent, found->second);
        }
    Marks m;
    std::map<int, std::pair<int, int>> shells; // marked, unmarked
    for (size_t i = 0; i < triangles.size(); ++i) {
        auto& counts = shells[rootOf(parent, int(i))];
        (marked[i] ? counts.first : counts.second) += 1;
        if (marked[i]) {
            ++m.cavityTriangles;
            const auto& c = triangles[i];
            m.cavityVolume += QVector3D::dotProduct(c[0], QVector3D::crossProduct(c[1], c[2])) / 6.0;
        }
    }
    for (const auto& s : shells)
        m.mixedShells += s.second.first > 0 && s.second.second > 0;
    return m;
}

} // namespace hollowededits

class TestHollowedModelEdits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { settings.freshStore(); }
    void cleanup() { editscene::clear(); }
    void cavityStaysMarked_data();
    void cavityStaysMarked();

private:
    SettingsFixture settings;
};

void TestHollowedModelEdits::cavityStaysMarked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    // Triangles at the end of the outer surface's element, selected as the
    // view's highlight leaves them; none for the edits of the whole model.
    QTest::addColumn<int>("selected");
    QTest::addColumn<double>("volumeShare");
    // The scan's largest side: small enough for the reduction to merge.
    QTest::addColumn<float>("size");
    QTest::newRow("surface blur") << "surfaceBlur" << "" << "0.8,0.05,0.05" << 0 << 0.05 << 30.0f;
    QTest::newRow("reduce faces") << "reduceFaces" << "0.5" << "0.5" << 0 << 0.05 << 12.0f;
    QTest::newRow("refine a selection") << "selTrisTess" << "0.3" << "" << 300 << 1e-4 << 30.0f;
    QTest::newRow("cut a selection out") << "selTrisDigOut" << "0.5,0,0" << "" << 40 << 1e-4 << 30.0f;
    // The outer surface under the pointer goes: what is left is the cavity.
    QTest::newRow("extract the outer surface") << "extractConnTris" << "" << "" << 0 << 1e-4 << 30.0f;
}

void TestHollowedModelEdits::cavityStaysMarked()
{
    using namespace hollowededits;
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(int, selected);
    QFETCH(double, volumeShare);
    QFETCH(float, size);
    Model* model = editscene::addModel(ScannedMeshes::load(*editscene::scanNamed("pebble"), size));
    editscene::runAndWait("digEmpty", "params", "2,0,0,0,0,0");
    QVERIFY(model->_m_hollowed);
    // The cavity in elements after the outer surface's.
    QVERIFY(model->_m_innerShellFirst > 0);
    const Marks hollowed = marksOf(model);
    QVERIFY(hollowed.cavityTriangles > 0 && hollowed.cavityVolume < 0 && hollowed.mixedShells == 0);
    const int first = model->_m_innerShellFirst, last = model->_m_innerShellLast;
    const int triangles = int(model->_m_mesh.triangleCount());
    if (selected > 0) {
        AreaSelectData* selection = AreaSelectData::getInstance();
        selection->currentModel = model;
        selection->faceMask = QVector<char>(triangles, 0);
        selection->elementCounts[selection->elementBuffer] = {selected};
    }

    WindowOpPara* view = WindowOpPara::getInstance();
    if (name == "extractConnTris") {
        editscene::runAndWait(name, type, value); // the first request prepares
        view->hoveredModel = model;
        view->hoveredFaceIndex = 0;
    }
    editscene::runAndWait(name, type, value);
    view->hoveredModel = nullptr;
    view->hoveredFaceIndex = -1;
    QVERIFY(int(model->_m_mesh.triangleCount()) != triangles);
    const Marks edited = marksOf(model);
    QCOMPARE(edited.mixedShells, 0);
    QVERIFY(edited.cavityTriangles > 0);
    QVERIFY2(std::fabs(edited.cavityVolume - hollowed.cavityVolume) < volumeShare * std::fabs(hollowed.cavityVolume),
             qPrintable(QString("%1 against %2").arg(edited.cavityVolume).arg(hollowed.cavityVolume)));

    editscene::undoAndWait();
    QCOMPARE(int(model->_m_innerShellFirst), first);
    QCOMPARE(int(model->_m_innerShellLast), last);
    QCOMPARE(marksOf(model).cavityTriangles, hollowed.cavityTriangles);
}

QTEST_MAIN(TestHollowedModelEdits)
#include "tst_HollowedModelEdits.moc"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/PrjMesh.h"
#include "support/IoScene.h"
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"

// A plate of scans, each placed as a user leaves it (moved, turned, scaled,
// mirrored, lifted for its supports, not yet baked), saved as a project and
// opened again: every triangle, every support part and every placement is
// where it was on the plate, to a tenth of a micrometre.
class TestProjectPlateRoundTrip : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void plateComesBackAsSaved_data();
    void plateComesBackAsSaved();
    void shownNamesComeBack_data();
    void shownNamesComeBack();

private:
    QTemporaryDir dir;
};

namespace {

using ScannedMeshes::TriangleList;

const float kTolerance = 1e-4f;

// How the user left the model before saving.
enum class Placement { asLoaded, moved, turned, scaled, mirrored, turnedAndScaled, lifted };

Model* addScan(const TriangleList& triangles, const QString& name)
{
    return ioscene::addModel(name, triangles);
}

void place(Model* model, Placement how)
{
    switch (how) {
    case Placement::asLoaded:
        break;
    case Placement::moved:
        model->_m_position += QVector3D(12.5f, -7.25f, 0.0f);
        break;
    case Placement::turned:
        model->addRotationStep(0, 35.0f);
        model->addRotationStep(2, -20.0f);
        break;
    case Placement::scaled:
        model->_m_scale = Vec3d(1.5, 0.75, 1.25);
        break;
    case Placement::mirrored:
        model->mirror(0);
        break;
    case Placement::turnedAndScaled:
        model->addRotationStep(1, 50.0f);
        model->_m_scale = Vec3d(0.8, 0.8, 0.8);
        model->_m_position += QVector3D(-9.0f, 4.0f, 0.0f);
        break;
    case Placement::lifted:
        model->_m_lift = 4.0f;
        break;
    }
    model->dropToPlatform();
}

// Two hand-placed parts under the model's lowest point, in the model's own
// coordinates.
void addSupports(Model* model)
{
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    const float bottom = model->_m_boxMin.z();
    const QVector3D tips[2] = {{1.0f, 0.5f, bottom}, {-1.5f, -1.0f, bottom + 0.5f}};
    for (const QVector3D& tip : tips) {
        auto* part = new SupportPart();
        part->type = 3;
        part->start = tip;
        part->end = tip - QVector3D(0, 0, 3);
        part->sizeStart = 0.3f;
        part->sizeEnd = 0.6f;
        const MeshGenerators::TriangleList t = MeshGenerators::sphere(0.3f, 3, 6, tip);
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            part->mesh.addTriangle(t[i], t[i + 1], t[i + 2]);
        part->mesh.finishBuilding();
        group->parts.append(part);
    }
}

// What the plate shows of a model, in plate coordinates.
struct SeenModel
{
    QString name;
    TriangleList triangles;
    std::vector<QVector3D> supportEnds;
};

SeenModel seen(Model* model)
{
    QMatrix4x4 m;
    model->getModelMatrix(m);
    SeenModel s{QFileInfo(model->_m_name).fileName(), ScannedMeshes::trianglesOf(model->_m_mesh), {}};
    for (QVector3D& v : s.triangles)
        v = m.map(v);
    // A turn or a scale asks to remove the supports first, so the parts of a
    // supported model are placed only by its position.
    if (SupportGroup* group = SupportSet::getInstance()->findSupportGroup(model->_m_id))
        for (const SupportPart* part : group->parts)
            s.supportEnds.insert(s.supportEnds.end(), {m.map(part->start), m.map(part->end)});
    return s;
}

std::vector<SeenModel> plate()
{
    std::vector<SeenModel> all;
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            all.push_back(seen(model));
    return all;
}

// The first point that moved, or an empty text.
QString firstMoved(const std::vector<QVector3D>& before, const std::vector<QVector3D>& after, const char* what)
{
    if (before.size() != after.size())
        return QStringLiteral("%1: %2 points saved, %3 opened").arg(what).arg(before.size()).arg(after.size());
    for (size_t i = 0; i < before.size(); ++i)
        if ((before[i] - after[i]).length() > kTolerance)
            return QStringLiteral("%1 %2 moved from (%3, %4, %5) to (%6, %7, %8)")
                .arg(what)
                .arg(i)
                .arg(before[i].x())
                .arg(before[i].y())
                .arg(before[i].z())
                .arg(after[i].x())
                .arg(after[i].y())
                .arg(after[i].z());
    return QString();
}

} // namespace

void TestProjectPlateRoundTrip::init()
{
    ioscene::clearScene();
    ioscene::wholeProjectSaves();
    SupportSet::getInstance()->highlightParts.clear();
}

void TestProjectPlateRoundTrip::plateComesBackAsSaved_data()
{
    QTest::addColumn<int>("scan");
    QTest::addColumn<int>("placement");
    QTest::addColumn<bool>("supported");
    const std::vector<ScannedMeshes::Scan> scans = ScannedMeshes::allScans();
    const struct
    {
        const char* name;
        Placement how;
        bool supported;
    } roads[] = {{"as loaded", Placement::asLoaded, true},   {"moved", Placement::moved, true},
                 {"turned", Placement::turned, false},        {"scaled", Placement::scaled, false},
                 {"mirrored", Placement::mirrored, true},    {"turned and scaled", Placement::turnedAndScaled, false},
                 {"lifted", Placement::lifted, true}};
    for (size_t s = 0; s < scans.size(); ++s) {
        const QString scan = QString::fromLatin1(scans[s].name);
        if (scan != QLatin1String("pebble") && scan != QLatin1String("wuson") && scan != QLatin1String("duck refined"))
            continue;
        for (const auto& road : roads)
            QTest::newRow(qPrintable(scan + ", " + road.name)) << int(s) << int(road.how) << road.supported;
    }
}

void TestProjectPlateRoundTrip::plateComesBackAsSaved()
{
    QFETCH(int, scan);
    QFETCH(int, placement);
    QFETCH(bool, supported);
    const ScannedMeshes::Scan which = ScannedMeshes::allScans()[size_t(scan)];
    const TriangleList triangles = ScannedMeshes::load(which, 30.0f);
    if (triangles.empty())
        QSKIP("the scan is not installed");
    // The scan and a copy beside it, left as it was loaded.
    Model* placed = addScan(triangles, QStringLiteral("/scans/%1.stl").arg(QString::fromLatin1(which.name)));
    Model* copy = addScan(triangles, QStringLiteral("/scans/Kopie ä.stl"));
    copy->_m_position += QVector3D(-40.0f, 0.0f, 0.0f);
    if (supported)
        addSupports(placed);
    place(placed, Placement(placement));
    const std::vector<SeenModel> before = plate();

    const QString path = dir.filePath(QStringLiteral("plate.volmirax"));
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    ioscene::clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);

    const std::vector<SeenModel> after = plate();
    QCOMPARE(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        QCOMPARE(after[i].name, before[i].name);
        const QString triangleMove = firstMoved(before[i].triangles, after[i].triangles, "corner");
        QVERIFY2(triangleMove.isEmpty(), qPrintable(triangleMove));
        const QString supportMove = firstMoved(before[i].supportEnds, after[i].supportEnds, "support end");
        QVERIFY2(supportMove.isEmpty(), qPrintable(supportMove));
    }
}

void TestProjectPlateRoundTrip::shownNamesComeBack_data()
{
    QTest::addColumn<QString>("given"); // empty: the name the scene gave
    QTest::newRow("as opened") << "";
    QTest::newRow("renamed") << "Left foot";
    QTest::newRow("renamed with blanks and other letters") << "Fuß links – 2ä";
}

// The list shows each model by the name the scene numbered its file with,
// or by the one the user gave it; the project gives back both.
void TestProjectPlateRoundTrip::shownNamesComeBack()
{
    QFETCH(QString, given);
    const TriangleList ball = MeshGenerators::sphere(5.0f, 6, 8);
    Model* renamed = addScan(ball, QStringLiteral("/scans/ball.stl"));
    addScan(ball, QStringLiteral("/scans/ball.stl"))->_m_position += QVector3D(20, 0, 0);
    if (!given.isEmpty()) {
        renamed->_m_displayName = given;
        ModelSet::getInstance()->modelChanged(renamed);
    }

    const QString path = dir.filePath(QStringLiteral("names.volmirax"));
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    ioscene::clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    QStringList after;
    for (const Model* model : ModelSet::getInstance()->models())
        after << model->_m_displayName;
    QCOMPARE(after.size(), 2);
    QCOMPARE(after.removeDuplicates(), 0);
    // Numbers go in the order the scene meets the files.
    const QRegularExpression numbered(QStringLiteral("^ball\\.stl #[0-9]+$"));
    QVERIFY2(given.isEmpty() ? numbered.match(after[0]).hasMatch() : after[0] == given, qPrintable(after[0]));
    QVERIFY2(numbered.match(after[1]).hasMatch(), qPrintable(after[1]));
}

QTEST_MAIN(TestProjectPlateRoundTrip)
#include "tst_ProjectPlateRoundTrip.moc"

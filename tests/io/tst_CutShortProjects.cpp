/*
 * Saves a plate of two models once, then reopens shortened copies of those bytes and checks how
 * much comes back. initTestCase fills whole and wholeTriangles, the reference for the data rows,
 * so nothing may change them later. Each row takes its cut from offsets stored in the saved bytes,
 * writes the stump to a second file, clears the scene and loads it. The load must return 0 even
 * for a stump and tells of the loss only through loadNote.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/PrjMesh.h"
#include "support/IoScene.h"
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"

// A project file cut short (a copy broken off, a download or a disk that
// ran out) opens with what it holds, and the load's message says that it is
// not whole, so the user does not save the remains over the good copy
// unawares.
class TestCutShortProjects : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cutFileSaysSo_data();
    void cutFileSaysSo();

private:
    QTemporaryDir dir;
    QByteArray whole;
    qint64 wholeTriangles = 0;
};

namespace {

// The pebble scan supported by one part, and a copy beside it.
void buildPlate()
{
    const ScannedMeshes::TriangleList t = ScannedMeshes::pebble();
    for (int copy = 0; copy < 2; ++copy) {
        Model* model = new Model(QStringLiteral("/scans/pebble.stl"));
        for (size_t i = 0; i + 2 < t.size(); i += 3)
            model->_m_mesh.addTriangle(t[i] * 10.0f, t[i + 1] * 10.0f, t[i + 2] * 10.0f);
        model->finishMeshUpdate(false, false);
        model->_m_position += QVector3D(30.0f * float(copy), 0.0f, 0.0f);
        ModelSet::getInstance()->addModel(model);
        // Only the first model gets a support part, so the support offsets used for the cuts are
        // read from the first record of the table.
        if (copy > 0)
            continue;
        auto* part = new SupportPart();
        part->type = 3;
        part->start = QVector3D(0, 0, model->_m_boxMin.z());
        part->end = part->start - QVector3D(0, 0, 3);
        const MeshGenerators::TriangleList p = MeshGenerators::sphere(0.5f, 6, 8, part->start);
        for (size_t i = 0; i + 2 < p.size(); i += 3)
            part->mesh.addTriangle(p[i], p[i + 1], p[i + 2]);
        part->mesh.finishBuilding();
        SupportSet::getInstance()->getSupportGroup(model->_m_id)->parts.append(part);
    }
}

qint32 wordAt(const QByteArray& data, qint64 at)
{
    // Reads four bytes at any alignment without a range check, so at + 4 must not pass the end of
    // data.
    return qFromLittleEndian<qint32>(data.constData() + at);
}

// Counts the model meshes only. Support part meshes are left out, so the row that cuts into a part
// still passes only if model triangles are lost too.
qint64 sceneTriangles()
{
    qint64 n = 0;
    for (const Model* m : ModelSet::getInstance()->models())
        n += m->_m_mesh.triangleCount();
    return n;
}

} // namespace

void TestCutShortProjects::initTestCase()
{
    ioscene::clearScene();
    ioscene::wholeProjectSaves();
    buildPlate();
    wholeTriangles = sceneTriangles();
    const QString path = dir.filePath(QStringLiteral("whole.volmirax"));
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    whole = file.readAll();
}

void TestCutShortProjects::cutFileSaysSo_data()
{
    QTest::addColumn<QString>("cutIn");
    QTest::addColumn<int>("models");
    QTest::addColumn<QStringList>("told"); // parts of the message; none for a whole file
    QTest::newRow("nowhere") << "" << 2 << QStringList();
    QTest::newRow("the last model's mesh") << "last mesh" << 2 << QStringList{"triangles short"};
    QTest::newRow("a support part's mesh") << "part" << 2 << QStringList{"triangles short"};
    QTest::newRow("the model table") << "table" << 1 << QStringList{"1 of the 2 models", "triangles short"};
}

void TestCutShortProjects::cutFileSaysSo()
{
    QFETCH(QString, cutIn);
    QFETCH(int, models);
    QFETCH(QStringList, told);
    // The offsets come from the complete bytes, as a stump may no longer hold them. The word at 8
    // gives the model table, and the word at 268 in the first record gives that model's support
    // block.
    const qint64 table = wordAt(whole, 8);
    const qint64 second = table + PrjMesh::recordSize;
    const qint64 supportBlock = wordAt(whole, table + 268);
    qint64 cut = whole.size();
    // Half of the second model's mesh stays: with an offset of 5000 and a size of 1000 the file
    // ends at 5500.
    if (cutIn == QLatin1String("last mesh"))
        cut = wordAt(whole, second + 272) + wordAt(whole, second + 276) / 2;
    else if (cutIn == QLatin1String("part"))
        cut = wordAt(whole, wordAt(whole, supportBlock + 4) + 40) + 100;
    else if (cutIn == QLatin1String("table"))
        cut = second + 100;
    QVERIFY(cut > 0 && cut <= whole.size());

    const QString path = dir.filePath(QStringLiteral("cut.volmirax"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(whole.left(int(cut))), cut);
    // Closing flushes the buffered bytes, so the load sees the full stump. The scene is cleared
    // next, so that the count covers the loaded models alone.
    file.close();
    ioscene::clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    QCOMPARE(ModelSet::getInstance()->count(), models);
    const QString note = PrjMesh::getInstance()->loadNote;
    if (told.isEmpty()) {
        QVERIFY2(note.isEmpty(), qPrintable(note));
        QCOMPARE(sceneTriangles(), wholeTriangles);
        return;
    }
    QVERIFY(sceneTriangles() < wholeTriangles);
    for (const QString& part : told)
        QVERIFY2(note.contains(part), qPrintable(note));
}

QTEST_MAIN(TestCutShortProjects)
#include "tst_CutShortProjects.moc"

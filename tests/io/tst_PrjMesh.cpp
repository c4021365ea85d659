/*
 * Checks that PrjMesh saves a scene to a project file and loads it back, and that damaged files
 * are refused or read as far as they go. Tests fill the ModelSet and SupportSet singletons through
 * addSphere() and addPart(), save, clear the scene, load and compare; clearing in between matters
 * because loading adds to what is there. Other tests build bytes with head() and a hand-made
 * record, or change a saved file at known offsets. A load returns a code, leaves errorText for
 * errors with a message of their own, and leaves loadNote for values it dropped or set to 0.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <limits>

#include "common/SmallDisk.h"
#include "support/IoScene.h"
#include <QDir>
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "io/PrjMesh.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "support/MeshGenerators.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"

#include <QSignalSpy>

using ioscene::clearScene;

namespace {
// The order counts: the z that finishMeshUpdate() leaves in the position is kept, and the wanted
// height goes to the lift instead. The model is handed to the ModelSet as a raw pointer and is not
// deleted here.
Model* addSphere(const QString& name, const QVector3D& at, float radius, quint32 colour)
{
    Model* model = new Model(name);
    const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(radius, 5, 7);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        model->_m_mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    model->finishMeshUpdate(false, false);
    model->_m_position = QVector3D(at.x(), at.y(), model->_m_position.z());
    model->_m_lift = at.z();
    model->_m_colour = colour;
    ModelSet::getInstance()->addModel(model);
    return model;
}

// Sizes and touch depths all differ, one of them negative, so two values swapped or a sign lost in
// the file would show. The part belongs to the group's list; the returned pointer is for callers
// that mark it.
SupportPart* addPart(SupportGroup* group, int type, const QVector3D& start, const QVector3D& end)
{
    auto* part = new SupportPart();
    part->type = type;
    part->start = start;
    part->end = end;
    part->sizeStart = 0.4f;
    part->sizeEnd = 0.6f;
    part->touchDepthStart = 0.25f;
    part->touchDepthEnd = -1.5f;
    const MeshGenerators::TriangleList triangles = MeshGenerators::sphere(0.5f, 3, 6, (start + end) / 2);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
        part->mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    part->mesh.finishBuilding();
    group->parts.append(part);
    return part;
}

// May return null for a model without supports. Tests that build supports call getSupportGroup()
// instead and use its result at once.
SupportGroup* groupOf(const Model* model)
{
    return SupportSet::getInstance()->findSupportGroup(model->_m_id);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Smallest head the loader accepts, zero beyond its first 16 bytes: magic at 0, model count at 4,
// offset of the record table at 8. The numbers are little-endian whatever the machine.
QByteArray head(qint32 count, qint32 tableOffset)
{
    char data[PrjMesh::headSize] = {};
    qToLittleEndian(PrjMesh::magic, data);
    qToLittleEndian(count, data + 4);
    qToLittleEndian(tableOffset, data + 8);
    qToLittleEndian(qint32(PrjMesh::headSize), data + 12);
    return QByteArray(data, PrjMesh::headSize);
}

struct Saved
{
    QString name;
    QVector3D position;
    float lift;
    quint32 colour;
    qint64 triangles;
};

Saved describe(const Model* m)
{
    // Takes the file name without its folder, since a model saved as /models/ball.stl comes back
    // as ball.stl.
    return {QFileInfo(m->_m_name).fileName(), m->_m_position, m->_m_lift, m->_m_colour,
            m->_m_mesh.triangleCount()};
}
} // namespace

class TestPrjMesh : public QObject
{
    Q_OBJECT
private slots:
    // The singletons live as long as the process. Models, save modes and highlighted parts left by
    // one test would otherwise end up in the next one's file.
    void init();
    void supportsLoadBackAlike();
    void legacyPartNumberingIsRenumbered();
    void selectionSaveWritesSelectedModels_data();
    void selectionSaveWritesSelectedModels();
    void sceneLoadsBackAlike();
    void emptySceneSavesAndLoads();
    void passingColourMarksAreNotStored_data();
    void passingColourMarksAreNotStored();
    void longNameIsCutToWholeCharacters();
    void badFiles_data();
    void badFiles();
    void countsAreBoundedByTheFile();
    void fullDiskIsNamed();
    void valuesThatAreNotNumbersAreNeverPlaced();
    void supportPartThatIsNotANumberIsLeftOut();

private:
    QString write(const QString& name, const QByteArray& bytes);
    // Shared by the tests of this run, which is why they use different file names.
    QTemporaryDir dir;
};

void TestPrjMesh::init()
{
    clearScene();
    ioscene::wholeProjectSaves();
    SupportSet::getInstance()->highlightParts.clear();
}

// Parts keep their kind, ends, sizes, the two further values and their mesh;
// the raft footprint comes back; a part shown only while a support is being
// placed is not stored; a model without supports has none after loading.
void TestPrjMesh::supportsLoadBackAlike()
{
    Model* supported = addSphere("/models/held.stl", {5, 5, 3}, 6, 0xFF00FF00u);
    addSphere("/models/bare.stl", {-20, 0, 0}, 4, 0xFF0000FFu);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(supported->_m_id);
    addPart(group, 1, {0, 0, -3}, {0, 0, -4});
    addPart(group, 3, {0, 0, -4}, {0, 0, -8});
    SupportPart* placing = addPart(group, 5, {2, 2, -8}, {2, 2, -9});
    // Being listed here is what marks the third part as still being placed and keeps it out of the
    // file.
    SupportSet::getInstance()->highlightParts.push_back(placing);
    // The arguments are minimum and maximum x, then minimum and maximum y, as the checks at the
    // end show.
    group->raftBox = Box2f::fromExtents(-3, 4, -5, 6);
    group->raftThickness = 0.75f;
    struct Stored
    {
        int type;
        QVector3D start, end;
        float sizeStart, sizeEnd, touchStart, touchEnd;
        qint64 triangles;
    };
    std::vector<Stored> before;
    for (const SupportPart* p : group->parts)
        before.push_back({p->type, p->start, p->end, p->sizeStart, p->sizeEnd, p->touchDepthStart, p->touchDepthEnd,
                          p->mesh.triangleCount()});

    const QString path = dir.filePath("supports.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    // The list holds a raw pointer to a part of the scene that is about to be cleared.
    SupportSet::getInstance()->highlightParts.clear();
    const QByteArray data = readFile(path);
    const qint32 tableOffset = qFromLittleEndian<qint32>(data.constData() + 8);
    // Looks at the second record, that of the bare model. Its support offset at byte 268 must be
    // -1, the mark for no supports.
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + tableOffset + PrjMesh::recordSize + 268), -1);
    clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);

    const std::vector<Model*> loaded = ModelSet::getInstance()->models();
    QCOMPARE(loaded.size(), size_t(2));
    QVERIFY(!groupOf(loaded[1]) || groupOf(loaded[1])->parts.isEmpty());
    SupportGroup* restored = groupOf(loaded[0]);
    QVERIFY(restored);
    // Three parts were in the group, so 2 shows that the one being placed was left out. The loop
    // below compares the first two by their order.
    QCOMPARE(restored->parts.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const Stored& a = before[size_t(i)];
        const SupportPart* b = restored->parts[i];
        QCOMPARE(b->type, a.type);
        QCOMPARE(b->start, a.start);
        QCOMPARE(b->end, a.end);
        QCOMPARE(b->sizeStart, a.sizeStart);
        QCOMPARE(b->sizeEnd, a.sizeEnd);
        QCOMPARE(b->touchDepthStart, a.touchStart);
        QCOMPARE(b->touchDepthEnd, a.touchEnd);
        QCOMPARE(b->mesh.triangleCount(), a.triangles);
        // addPart() sets no colour, so this one comes from the load: 0xac is 172, and 172 / 255 is
        // about 0.675.
        QCOMPARE(b->color[0], float(0xac) / 255.0f);
    }
    QCOMPARE(restored->raftBox.minX, -3.0f);
    QCOMPARE(restored->raftBox.maxX, 4.0f);
    QCOMPARE(restored->raftBox.minY, -5.0f);
    QCOMPARE(restored->raftBox.maxY, 6.0f);
    QCOMPARE(restored->raftThickness, 0.75f);
}

// Older projects numbered balls and joints one lower; small pillars stored
// bottom first are turned upright.
void TestPrjMesh::legacyPartNumberingIsRenumbered()
{
    Model* model = addSphere("/models/old.stl", {}, 5, 0);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(model->_m_id);
    // The types go through the save as they are and change on loading: 8 comes back as 7 and 10 as
    // 9.
    addPart(group, 8, {0, 0, -1}, {0, 0, -2});
    addPart(group, 10, {1, 0, -1}, {1, 0, -3});
    // Starts at z = -6 below its end at -2. The type stays 12 and the two ends are exchanged, so
    // that the start is the upper one.
    addPart(group, 12, {0, 0, -6}, {0, 0, -2});
    const QString path = dir.filePath("old.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    SupportGroup* restored = groupOf(ModelSet::getInstance()->models().front());
    QCOMPARE(restored->parts[0]->type, 7);
    QCOMPARE(restored->parts[1]->type, 9);
    QCOMPARE(restored->parts[2]->type, 12);
    QCOMPARE(restored->parts[2]->start, QVector3D(0, 0, -2));
    QCOMPARE(restored->parts[2]->end, QVector3D(0, 0, -6));
}

void TestPrjMesh::selectionSaveWritesSelectedModels_data()
{
    QTest::addColumn<int>("request"); // 0 none, 1 "saveAs", 2 context menu, 3 other-file save mode
    QTest::addColumn<QStringList>("names");
    QTest::newRow("whole project") << 0 << QStringList{"a.stl", "b.stl", "c.stl"};
    QTest::newRow("saveAs") << 1 << QStringList{"b.stl"};
    QTest::newRow("context menu") << 2 << QStringList{"b.stl"};
    QTest::newRow("save mode off") << 3 << QStringList{"b.stl"};
}

void TestPrjMesh::selectionSaveWritesSelectedModels()
{
    QFETCH(int, request);
    QFETCH(QStringList, names);
    addSphere("/m/a.stl", {-20, 0, 0}, 3, 0);
    addSphere("/m/b.stl", {0, 0, 0}, 3, 0)->_m_selected = true;
    addSphere("/m/c.stl", {20, 0, 0}, 3, 0);
    Model* gone = addSphere("/m/gone.stl", {40, 0, 0}, 3, 0);
    // Selected and deleted at once. It may appear in none of the rows, not even in the whole
    // project.
    gone->_m_selected = true;
    gone->_m_deleted = true;
    QmlSignalProxy* proxy = QmlSignalProxy::getInstance();
    proxy->saveSelectModelFlag = request == 1;
    MyFileDialog::getInstance()->saveSelectedOnly = request == 2;
    LoadedFileListModel::getInstance()->saveProjMode = request != 3;
    // Created after the flag is set by hand, so it counts just the notification that the save
    // sends when it takes the flag back.
    QSignalSpy notified(proxy, &QmlSignalProxy::saveSelectModelFlag_Notify);

    const QString path = dir.filePath("selection.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    // Both requests hold for one save. If they stayed set, the next plain save would silently
    // leave models out.
    QVERIFY(!proxy->saveSelectModelFlag);
    QVERIFY(!MyFileDialog::getInstance()->saveSelectedOnly);
    QCOMPARE(notified.count(), request == 1 ? 1 : 0);
    // The model count in the head must match as well, not just what the loader makes of the file.
    QCOMPARE(qFromLittleEndian<qint32>(readFile(path).constData() + 4), qint32(names.size()));
    clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    QStringList loaded;
    for (const Model* model : ModelSet::getInstance()->models())
        loaded << model->_m_name;
    QCOMPARE(loaded, names);
}

// Returns the full path. The file is closed when the local QFile goes, before the caller can load
// it.
QString TestPrjMesh::write(const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return file.fileName();
}

void TestPrjMesh::sceneLoadsBackAlike()
{
    addSphere("/models/ball.stl", {10, -20, 0}, 5, 0xFF112233u);
    // A name outside ASCII, two negative or fractional values and a lift, to show that none of
    // them is lost or rounded.
    addSphere("/models/Kugel-ä.stl", {-30, 15, 2.5f}, 8, 0xFFAA5500u);
    std::vector<Saved> before;
    for (Model* m : ModelSet::getInstance()->models())
        before.push_back(describe(m));

    const QString path = dir.filePath("scene.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);

    const std::vector<Model*> loaded = ModelSet::getInstance()->models();
    QCOMPARE(loaded.size(), before.size());
    for (size_t i = 0; i < loaded.size(); ++i) {
        const Saved after = describe(loaded[i]);
        QCOMPARE(after.name, before[i].name);
        QCOMPARE(after.position, before[i].position);
        QCOMPARE(after.lift, before[i].lift);
        QCOMPARE(after.colour, before[i].colour);
        // The loaded colour also becomes the model's base colour, although addSphere() gave it
        // none.
        QCOMPARE(loaded[i]->_m_baseColour, before[i].colour);
        QCOMPARE(after.triangles, before[i].triangles);
    }
    // Loading adds to the scene.
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    // Two models from the first load and two from the second; neither load clears the plate.
    QCOMPARE(ModelSet::getInstance()->count(), 4);
}

void TestPrjMesh::passingColourMarksAreNotStored_data()
{
    QTest::addColumn<quint32>("own");   // 0: none given yet
    QTest::addColumn<quint32>("shown");
    QTest::addColumn<bool>("colliding");
    QTest::addColumn<quint32>("opened");
    // The base colour is stored when there is one, whatever is shown.
    QTest::newRow("marked red by a collision") << 0xFF3366AAu << 0xFFFF0000u << true << 0xFF3366AAu;
    QTest::newRow("highlighted by the repair list") << 0xFF3366AAu << 0xFFFFFF00u << false << 0xFF3366AAu;
    QTest::newRow("shown as it is") << 0xFF3366AAu << 0xFF3366AAu << false << 0xFF3366AAu;
    // A base colour of 0 means none was given, so the shown colour is stored in its place.
    QTest::newRow("no colour of its own yet") << 0u << 0xFF112233u << false << 0xFF112233u;
}

// A project opens with each model in its own colour, not in a mark the
// plate showed on it while it was saved.
void TestPrjMesh::passingColourMarksAreNotStored()
{
    QFETCH(quint32, own);
    QFETCH(quint32, shown);
    QFETCH(bool, colliding);
    QFETCH(quint32, opened);
    Model* model = addSphere("/models/ball.stl", {0, 0, 0}, 5, shown);
    model->_m_baseColour = own;
    model->_m_colliding = colliding;
    const QString path = dir.filePath("marked.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    const Model* back = ModelSet::getInstance()->models().front();
    QCOMPARE(quint32(back->_m_colour), opened);
    QCOMPARE(back->_m_baseColour, opened);
    // The collision mark is not carried over either; the flag starts cleared.
    QVERIFY(!back->_m_colliding);
}

void TestPrjMesh::emptySceneSavesAndLoads()
{
    const QString path = dir.filePath("empty.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // With no models there is no record table, so the size is exact.
    QCOMPARE(data.size(), PrjMesh::headSize + 32); // head and an empty preview block
    QCOMPARE(qFromLittleEndian<qint32>(data.constData() + 4), 0);
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    QCOMPARE(ModelSet::getInstance()->count(), 0);
}

void TestPrjMesh::longNameIsCutToWholeCharacters()
{
    addSphere(QString(200, QChar(0x00E4)), {}, 3, 0); // 400 UTF-8 bytes
    const QString path = dir.filePath("long.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    clearScene();
    QCOMPARE(PrjMesh::getInstance()->load(path, nullptr), 0);
    // The name field is 256 bytes, as the X value follows at byte 256. 128 of these two-byte
    // characters would fill it to the last byte; 127 take 254 and leave room for the closing zero.
    // Cutting at byte 255 would split a character.
    QCOMPARE(ModelSet::getInstance()->models().front()->_m_name, QString(127, QChar(0x00E4)));
}

void TestPrjMesh::badFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QByteArray wrongMagic = head(0, PrjMesh::headSize);
    // One changed byte of the magic is enough to refuse the file.
    wrongMagic[0] = 0;
    QTest::newRow("short") << QByteArray(100, '\0') << int(MeshLoaderBase::errInvalid);
    QTest::newRow("wrong magic") << wrongMagic << int(MeshLoaderBase::errInvalid);
    QTest::newRow("negative count") << head(-1, PrjMesh::headSize) << int(MeshLoaderBase::errInvalid);
    // One above the limit. The bytes end after the head, so the count must be refused before the
    // loader looks for records.
    QTest::newRow("more models than a plate holds")
        << head(PrjMesh::maxModels + 1, PrjMesh::headSize) << int(MeshLoaderBase::errOwnMessage);
    // The largest positive qint32. Multiplied by the record size it would overflow 32 bits, so it
    // has to be refused before it is used for a size.
    QTest::newRow("count far beyond") << head(0x7fffffff, PrjMesh::headSize) << int(MeshLoaderBase::errOwnMessage);
}

void TestPrjMesh::badFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, code);
    QCOMPARE(PrjMesh::getInstance()->load(write("bad.volmirax", bytes), nullptr), code);
    // Just this code comes with a text of its own, which names the count read from the file.
    if (code == MeshLoaderBase::errOwnMessage)
        QVERIFY(PrjMesh::getInstance()->errorText.startsWith(
            QStringLiteral("The project cannot be opened: it holds %1 models, more than a plate can (10000).")
                .arg(qFromLittleEndian<qint32>(bytes.constData() + 4))));
    QCOMPARE(ModelSet::getInstance()->count(), 0);
    QCOMPARE(PrjMesh::getInstance()->load(dir.filePath("missing.volmirax"), nullptr), int(MeshLoaderBase::errOpen));
}

// A count far beyond the table and a mesh length far beyond the file read
// only what the file holds.
void TestPrjMesh::countsAreBoundedByTheFile()
{
    // Claims the largest allowed count, 10000, while the table holds a single record.
    QByteArray data = head(PrjMesh::maxModels, PrjMesh::headSize);
    char record[PrjMesh::recordSize] = {};
    std::memcpy(record, "crafted", 7);
    qToLittleEndian(qint32(-1), record + 268);
    // The mesh starts right behind the one record, where the triangle is appended.
    qToLittleEndian(qint32(PrjMesh::headSize + PrjMesh::recordSize), record + 272);
    // Claims nearly 4 GiB of mesh. The file holds 36 bytes there, nine floats, which is one
    // triangle.
    qToLittleEndian(quint32(0xffffffff), record + 276);
    qToLittleEndian(quint32(0xffffffff), record + 284);
    data.append(record, PrjMesh::recordSize);
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    data.append(reinterpret_cast<const char*>(triangle), sizeof triangle);
    QCOMPARE(PrjMesh::getInstance()->load(write("crafted.volmirax", data), nullptr), 0);
    // The 36 bytes after the record are too few for another one, so they do not turn into a second
    // model.
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    Model* model = ModelSet::getInstance()->models().front();
    QCOMPARE(model->_m_name, QString("crafted"));
    QCOMPARE(model->_m_mesh.triangleCount(), qint64(1));
}

// A project save that runs out of room keeps the older file and says which
// disk is full, by the folder on it, as the slice-file saves do.
void TestPrjMesh::fullDiskIsNamed()
{
    SmallDisk disk;
    if (!disk.mounted())
        QSKIP("this process may not mount a small disk");
    addSphere("/models/ball.stl", {10, -20, 0}, 20, 0xFF112233u);
    const QString path = disk.filePath("full.volmirax");
    {
        // The block closes the older file, so its bytes are on the disk before fill() takes the
        // remaining room.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older file");
    }
    QVERIFY(disk.fill());
    PrjMesh* project = PrjMesh::getInstance();
    // As the program runs a save: the request on the loader.
    project->enqueueRequest(path, QStringLiteral("save"), 0, false);
    project->exec();
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("older file"));
    QVERIFY(project->resultCode < 0);
    QVERIFY2(project->errorText.contains(QStringLiteral("disk is full")), qPrintable(project->errorText));
    QVERIFY2(project->errorText.contains(QDir::toNativeSeparators(disk.path())), qPrintable(project->errorText));
    // No half-written or temporary file may stay behind. Hidden files are listed too, since a
    // leftover could be one and the filler is.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList({".filler", "full.volmirax"}));
}

// A placement that is not a number is set to 0 and a triangle with such a
// corner left out, and the load says so: placed, they broke the box, the
// layout and the slicing.
void TestPrjMesh::valuesThatAreNotNumbersAreNeverPlaced()
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    QByteArray data = head(1, PrjMesh::headSize);
    char record[PrjMesh::recordSize] = {};
    std::memcpy(record, "odd", 3);
    // X is not a number and the lift is infinite, while Y between them is an ordinary 12.5. Each
    // value must be judged alone: two are set to 0 and Y is kept.
    std::memcpy(record + 256, &nan, 4);       // X
    const float y = 12.5f;
    std::memcpy(record + 260, &y, 4);
    std::memcpy(record + 264, &inf, 4);       // lift
    qToLittleEndian(qint32(-1), record + 268); // no supports
    qToLittleEndian(qint32(PrjMesh::headSize + PrjMesh::recordSize), record + 272);
    // 72 bytes are two triangles of 36 bytes each.
    qToLittleEndian(quint32(72), record + 276);
    data.append(record, PrjMesh::recordSize);
    // The second triangle has the bad value in the y of its middle corner. One such value drops
    // that triangle and leaves the first.
    const float triangles[18] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, nan, 0, 0, 1, 0};
    data.append(reinterpret_cast<const char*>(triangles), sizeof triangles);
    PrjMesh* prj = PrjMesh::getInstance();
    QCOMPARE(prj->load(write("odd.volmirax", data), nullptr), 0);
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    Model* model = ModelSet::getInstance()->models().front();
    QCOMPARE(model->_m_mesh.triangleCount(), qint64(1));
    QCOMPARE(model->_m_position.x(), 0.0f);
    QCOMPARE(model->_m_position.y(), 12.5f);
    QCOMPARE(model->_m_lift, 0.0f);
    // Both counts appear in one note, the triangles before the placements. The load itself still
    // returns 0.
    QCOMPARE(prj->loadNote, QStringLiteral("1 triangles with coordinates that are not numbers were left out. "
                                           "2 model placements that were not numbers were set to 0."));
}

void TestPrjMesh::supportPartThatIsNotANumberIsLeftOut()
{
    Model* supported = addSphere("/models/held.stl", {5, 5, 3}, 6, 0xFF00FF00u);
    SupportGroup* group = SupportSet::getInstance()->getSupportGroup(supported->_m_id);
    addPart(group, 1, {0, 0, -3}, {0, 0, -4});
    addPart(group, 3, {0, 0, -4}, {0, 0, -8});
    const QString path = dir.filePath("odd-part.volmirax");
    QCOMPARE(PrjMesh::getInstance()->save(path), 0);
    QByteArray data = readFile(path);
    // Follows the offsets as the loader has to: table offset in the head, support block at byte
    // 268 of the first record, and the list of parts at byte 4 of that block. The offsets count
    // from the start of the file.
    const qint32 tableOffset = qFromLittleEndian<qint32>(data.constData() + 8);
    const qint32 block = qFromLittleEndian<qint32>(data.constData() + tableOffset + 268);
    const qint32 items = qFromLittleEndian<qint32>(data.constData() + block + 4);
    const float inf = std::numeric_limits<float>::infinity();
    std::memcpy(data.data() + items + 32, &inf, 4); // the first part's start size
    clearScene();
    PrjMesh* prj = PrjMesh::getInstance();
    // Overwrites the saved project with the changed bytes and loads that.
    QCOMPARE(prj->load(write("odd-part.volmirax", data), nullptr), 0);
    const std::vector<Model*> loaded = ModelSet::getInstance()->models();
    QCOMPARE(loaded.size(), size_t(1));
    QCOMPARE(groupOf(loaded[0])->parts.size(), 1);
    // The end at z = -8 identifies the second part, so the damaged first one went and the good one
    // moved up to index 0.
    QCOMPARE(groupOf(loaded[0])->parts[0]->end, QVector3D(0, 0, -8));
    QCOMPARE(prj->loadNote,
             QStringLiteral("1 support parts with sizes or points that are not numbers were left out."));
}

QTEST_GUILESS_MAIN(TestPrjMesh)
#include "tst_PrjMesh.moc"

// Mesh file adapters made by name through the factory.

#include "driver/CreateInstance.h"
#include "driver/DynamicFactory.h"
#include "driver/DynamicObject.h"
#include "formats/CancelFunc.h"
#include "formats/StatusFunc.h"
#include "formats/model_file_interface.h"
#include "trimesh/TriMesh.h"

#include <QtTest>

#include <memory>

using trimesh::TriMesh;

namespace {

// One counter for all three callbacks, so a single number tells whether an adapter reported
// anything.
class CountingStatus : public StatusFunc {
public:
    int calls = 0;
    void max_progress_steps(int) override { ++calls; }
    void curr_progress_step(int) override { ++calls; }
    void call_progress(int, const Msg&) override { ++calls; }
};

// Asks to stop at the first poll and at each later one. Only cancel_progress is counted; the flag
// also reads true for code that looks there instead.
class AlwaysCancel : public CancelFunc {
public:
    int polls = 0;
    int cancel_progress() override { ++polls; return 1; }
    std::shared_ptr<bool> get_cancel_flag() override { return std::make_shared<bool>(true); }
};

// Goes from suffix to class name to object, as the factory does by name. An unknown suffix, or an
// object that is not a model_file_interface, gives null.
std::unique_ptr<model_file_interface> adapter(const std::string& suffix)
{
    const auto found = gkeysuffix_modelfile_map.find(suffix);
    if (found == gkeysuffix_modelfile_map.end()) return nullptr;
    std::unique_ptr<DynamicObject> object(DynamicFactory::Instance().Create(found->second));
    auto* file = dynamic_cast<model_file_interface*>(object.get());
    // Ownership moves only once the cast has succeeded. Without the release two pointers would
    // delete the same object; releasing before the test would leak one that has the wrong type.
    if (file) object.release();
    return std::unique_ptr<model_file_interface>(file);
}

// Four faces share four vertices, so a format that keeps sharing can be told from one that does
// not.
TriMesh tetrahedron()
{
    TriMesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.faces = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    return m;
}

} // namespace

class tst_ModelFileAdapters : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs before the first test; the others write their files into this directory.
        QVERIFY(dir_.isValid());
        TriMesh::set_verbose(0);
    }

    void everySuffixHasAnAdapter_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const char* s : {"stl", "obj", "off", "ply"}) QTest::newRow(s) << s;
    }

    void everySuffixHasAnAdapter()
    {
        QFETCH(QString, suffix);
        auto file = adapter(suffix.toStdString());
        QVERIFY(file);
        const QString path = dir_.filePath("t." + suffix);
        TriMesh m = tetrahedron();
        // Mode 1 opens for writing. The same adapter object reads the file back afterwards, so
        // close_file has to come in between.
        QVERIFY(file->open_file(path.toStdString(), 1));
        QVERIFY(file->write(&m));
        file->close_file();

        // Mode 2 reads like mode 0.
        QVERIFY(file->open_file(path.toStdString(), 2));
        // The caller owns the mesh that read returns.
        std::unique_ptr<TriMesh> back(file->read());
        file->close_file();
        QVERIFY(back);
        QCOMPARE(back->faces.size(), std::size_t(4));
        // STL stores three corners for each triangle and shares none: 4 faces give 12 vertices.
        // The other formats keep the 4 of the tetrahedron.
        QCOMPARE(back->vertices.size(), suffix == "stl" ? std::size_t(12) : std::size_t(4));
    }

    // OFF and PLY take the callbacks but never call them, not even to stop.
    void offAndPlyIgnoreCallbacks_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("off") << "off";
        QTest::newRow("ply") << "ply";
    }

    void offAndPlyIgnoreCallbacks()
    {
        QFETCH(QString, suffix);
        auto file = adapter(suffix.toStdString());
        CountingStatus status;
        AlwaysCancel cancel;
        file->set_progress_callback(&status);
        file->set_progress_cancel(&cancel);
        const QString path = dir_.filePath("c." + suffix);
        TriMesh m = tetrahedron();
        QVERIFY(file->open_file(path.toStdString(), 1));
        QVERIFY(file->write(&m));
        file->close_file();
        QVERIFY(file->open_file(path.toStdString(), 0));
        std::unique_ptr<TriMesh> back(file->read());
        QVERIFY(back);
        // The cancel object would stop anyone who asked, so a complete write and read together
        // with zero polls shows that it was not consulted.
        QCOMPARE(status.calls, 0);
        QCOMPARE(cancel.polls, 0);
    }

    void stlHonoursCancel()
    {
        auto file = adapter("stl");
        CountingStatus status;
        AlwaysCancel cancel;
        file->set_progress_callback(&status);
        file->set_progress_cancel(&cancel);
        TriMesh m = tetrahedron();
        QVERIFY(file->open_file(dir_.filePath("x.stl").toStdString(), 1));
        // The same cancel object makes the STL write fail, and the poll count proves that the
        // adapter asked.
        QVERIFY(!file->write(&m));
        QVERIFY(cancel.polls > 0);
    }

    void memoryStreamAndBadContent()
    {
        auto file = adapter("obj");
        char text[] = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        // The length leaves out the terminating zero of the array, which is not part of the text.
        QVERIFY(file->open_filemem(text, sizeof text - 1, "r"));
        std::unique_ptr<TriMesh> m(file->read());
        QVERIFY(m);
        QCOMPARE(m->faces.size(), std::size_t(1));
        file->close_file();

        // The line is well-formed, but with no vertices its indices point nowhere, so read must
        // return null rather than a mesh.
        char broken[] = "f 1 2 3\n";  // names vertices that do not exist
        QVERIFY(file->open_filemem(broken, sizeof broken - 1, "r"));
        QVERIFY(!file->read());
    }

    void withoutStream()
    {
        auto file = adapter("ply");
        TriMesh m = tetrahedron();
        // Before any open, read and write must report failure instead of using a stream that is
        // not there.
        QVERIFY(!file->read());
        QVERIFY(!file->write(&m));
        QVERIFY(!file->open_file(dir_.filePath("missing/x.ply").toStdString(), 0));
        // Closing after a failed open has to be harmless too.
        file->close_file();
    }

private:
    // Removes the directory and the files in it when the test object is destroyed.
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(tst_ModelFileAdapters)
#include "tst_ModelFileAdapters.moc"

// Mesh objects (names, mesh matrix and box, GPU callbacks) and merging of
// meshes into one.

#include "converter/support/SceneMeshes.h"
#include "scene/merge_meshes_funcs.h"
#include "scene/mesh_object.h"

#include "converter/support/VecChecks.h"

#include <QtTest>

using trimesh::vec3;
using VecChecks::near;
using VecChecks::translation;

// Callback counters in these tests are declared outside the block that holds the mesh object,
// because the destructor may still call the lambda that refers to them.
class tst_SceneMeshObject : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Both kinds of slash end the folder part, and the name is cut at its last dot, so
        // "part.version2" keeps its first one.
        QTest::newRow("mixed separators, two dots") << "C:/models\\part.version2.stl" << "part.version2";
        QTest::newRow("bare name") << "part" << "part";
        QTest::newRow("folder only") << "dir/" << "";
    }

    void fileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const std::string name = path.toStdString();
        const mesh_object obj(triangleMesh(), &name);
        QCOMPARE(QString::fromStdString(obj.getFileName()), expected);
    }

    void unnamedMeshIsUnknow()
    {
        // A null name pointer is accepted and replaced by the literal "unknow". The box is already
        // valid after construction.
        const mesh_object obj(triangleMesh(), nullptr);
        QCOMPARE(obj.getFileName(), std::string("unknow"));
        QVERIFY(obj.bbox.valid);
    }

    void postMatrixProcess_data()
    {
        QTest::addColumn<unsigned>("flags");
        QTest::addColumn<vec3>("translation");
        QTest::addColumn<vec3>("boxMin");
        QTest::addColumn<vec3>("boxMax");
        // The box centre is (1, 2, 3), so bit 0 moves it by (-1, -2, -3).
        QTest::newRow("centre") << 1u << vec3(-1, -2, -3) << vec3(-1, -2, -3) << vec3(1, 2, 3);
        // With bit 1 added, z is placed by the bottom instead of the centre. The bottom is already
        // at 0, so the z move is 0.
        QTest::newRow("centre, bottom at zero") << 3u << vec3(-1, -2, 0) << vec3(-1, -2, 0) << vec3(1, 2, 6);
        // Bit 1 acts only together with bit 0; alone it leaves the matrix at identity.
        QTest::newRow("bit 1 alone") << 2u << vec3() << vec3(0, 0, 0) << vec3(2, 4, 6);
        QTest::newRow("none") << 0u << vec3() << vec3(0, 0, 0) << vec3(2, 4, 6);
    }

    void postMatrixProcess()
    {
        QFETCH(unsigned, flags);
        QFETCH(vec3, translation);
        QFETCH(vec3, boxMin);
        QFETCH(vec3, boxMax);
        auto mesh = boxMesh(vec3(0, 0, 0), vec3(2, 4, 6));
        mesh_object obj(mesh, nullptr);
        obj.post_matrix_process(flags);
        // The matrix is stored by columns, which puts the translation at indices 12 to 14.
        QVERIFY(vec3(obj.matrix[12], obj.matrix[13], obj.matrix[14]) == translation);
        QCOMPARE(obj.matrix[15], 1.0f);
        QVERIFY(obj.bbox.min == boxMin && obj.bbox.max == boxMax);
        QCOMPARE(mesh->vertices[7], vec3(2, 4, 6)); // vertices never move
    }

    void copySharesMeshButNotDeleteCallback()
    {
        int deletes = 0;
        {
            mesh_object original(triangleMesh(), nullptr);
            original.gpu.gpu_id = 5;
            original.gl_created = true;
            QVERIFY(original.set_delOpt_Func([&](mesh_object&) { ++deletes; return true; }));
            {
                // The copy shares the mesh and the GPU id but gets no delete callback. Otherwise
                // its destruction would release the buffers the original still uses.
                const mesh_object copy(original);
                QCOMPARE(copy.trimesh.get(), original.trimesh.get());
                QCOMPARE(copy.gpu.gpu_id, 5u);
                QVERIFY(!copy.delOpt_func);
            }
            QCOMPARE(deletes, 0);
        }
        // The original's destructor runs the callback, having a GPU id, gl_created and a callback
        // set.
        QCOMPARE(deletes, 1);
    }

    void destructorNeedsGpuId()
    {
        int deletes = 0;
        {
            mesh_object obj(triangleMesh(), nullptr);
            // gl_created alone is not enough: without a GPU id the destructor does not run the
            // callback.
            obj.gl_created = true;
            obj.set_delOpt_Func([&](mesh_object&) { ++deletes; return true; });
        }
        QCOMPARE(deletes, 0);
    }

    void releaseRunsCallbackOnce()
    {
        int deletes = 0;
        mesh_object obj(triangleMesh(), nullptr);
        // Returns false while there is no callback to run. Unlike the destructor, an explicit
        // release does not need a GPU id, as the next call shows.
        QVERIFY(!obj.release_gl_resource());
        obj.set_delOpt_Func([&](mesh_object&) { ++deletes; return true; });
        QVERIFY(obj.release_gl_resource());
        QVERIFY(!obj.release_gl_resource());
        QCOMPARE(deletes, 1);
        // An empty callback is refused with false.
        QVERIFY(!obj.set_delOpt_Func(nullptr));
    }

    void emptyCallbacksThrow()
    {
        mesh_object obj(triangleMesh(), nullptr);
        // Calling an empty std::function throws, and neither method catches it, so callers must
        // pass a real one.
        QVERIFY_EXCEPTION_THROWN(obj.create_gl_resource(nullptr), std::bad_function_call);
        QVERIFY_EXCEPTION_THROWN(obj.render(nullptr), std::bad_function_call);
    }

    void appendKeepsOrSwapsWinding()
    {
        auto target = triangleMesh();
        const float verts[] = {5, 5, 5, 6, 5, 5, 5, 6, 5};
        const int faces[] = {0, 1, 2};
        // New indices are shifted by the vertices already present, here 3, so (0, 1, 2) becomes
        // (3, 4, 5). The final false swaps the last two, giving (3, 5, 4).
        QVERIFY(merge_meshes_funcs::pushToTriMesh(target, verts, 3, faces, 1, false));
        QCOMPARE(target->faces.size(), std::size_t(2));
        QVERIFY(target->faces[1] == trimesh::ivec3(3, 5, 4));
        // The target now has 6 vertices, and true keeps the order: (6, 7, 8).
        QVERIFY(merge_meshes_funcs::pushToTriMesh(target, verts, 3, faces, 1, true));
        QVERIFY(target->faces[2] == trimesh::ivec3(6, 7, 8));
        QVERIFY(target->bbox.min == vec3(0, 0, 0) && target->bbox.max == vec3(6, 6, 5));
    }

    void appendToEmptyMeshMakesValidBox()
    {
        auto target = std::make_shared<trimesh::TriMesh>();
        const mesh_object source(boxMesh(vec3(-1, -2, -3), vec3(1, 2, 3)), nullptr);
        QVERIFY(merge_meshes_funcs::pushToTriMesh(target, source.getTriVerts()));
        // The target started without a valid box; appending has to create one rather than extend
        // it.
        QVERIFY(target->bbox.valid);
        QVERIFY(target->bbox.min == vec3(-1, -2, -3) && target->bbox.max == vec3(1, 2, 3));
        QCOMPARE(target->vertices.size(), std::size_t(8));
        QVERIFY(target->colors.empty());
    }

    void viewWithoutFacesAppendsNothing()
    {
        auto target = triangleMesh();
        auto source = triangleMesh();
        source->faces.clear();
        const mesh_object obj(source, nullptr);
        // A source without faces adds nothing, not even its three vertices.
        QVERIFY(!merge_meshes_funcs::pushToTriMesh(target, obj.getTriVerts()));
        QCOMPARE(target->vertices.size(), std::size_t(3));
    }

    void flatArraysOffsetIndices()
    {
        // Room for exactly two triangles: 2 * 3 * 3 floats and 2 * 3 indices. The function is
        // given no capacity, so the caller must size the arrays.
        float verts[18] = {};
        int faces[6] = {};
        long vcount = 0, fcount = 0;
        QVERIFY(merge_meshes_funcs::pushToTriMesh(verts, vcount, faces, fcount, triangleMesh()));
        // The counts are both input and output: they say where to write and are then advanced. The
        // second triangle thus starts at vertex 3, and verts[17] is the z of the sixth vertex.
        QVERIFY(merge_meshes_funcs::pushToTriMesh(verts, vcount, faces, fcount, triangleMesh(vec3(0, 0, 1))));
        QCOMPARE(vcount, 6L);
        QCOMPARE(fcount, 2L);
        QCOMPARE(faces[3], 3);
        QCOMPARE(faces[5], 5);
        QCOMPARE(verts[17], 1.0f);
        // An empty mesh returns false and leaves the counts as they were.
        QVERIFY(!merge_meshes_funcs::pushToTriMesh(verts, vcount, faces, fcount, std::make_shared<trimesh::TriMesh>()));
        QCOMPARE(vcount, 6L);
    }
};

QTEST_APPLESS_MAIN(tst_SceneMeshObject)
#include "tst_SceneMeshObject.moc"

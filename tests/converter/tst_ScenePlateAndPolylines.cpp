// The build plate's meshes from a printer row, and polyline groups with their
// display helpers and the opt-in trace file.

#include "converter/support/RecordingRenderers.h"
#include "scene/machine_node.h"
#include "scene/polylines_node.h"

#include "converter/support/VecChecks.h"

#include <QtTest>

#include <filesystem>
#include <fstream>
#include <sstream>

using trimesh::vec3;
using VecChecks::near;
using VecChecks::translation;

namespace {

// An empty list gives a valid pointer to zero points, not a null pointer.
std::shared_ptr<polyline_object::Points> points(std::initializer_list<vec3> list)
{
    return std::make_shared<polyline_object::Points>(list);
}

// One right triangle at the origin. Vertex 1 is (w, 0, 0), so it shows the scale in x and, as its
// y is 0, the pure offset in y.
std::shared_ptr<trimesh::TriMesh> labelMesh(float w, float h)
{
    auto mesh = std::make_shared<trimesh::TriMesh>();
    mesh->vertices = {vec3(0, 0, 0), vec3(w, 0, 0), vec3(0, h, 0)};
    mesh->faces = {{0, 1, 2}};
    return mesh;
}

// A file that cannot be opened gives an empty string, so the caller's comparison fails instead of
// an exception being thrown.
std::string readAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Each slot builds its own plate or polylines, but the trace switch and the trace path are static
// and so shared by the whole run.
class tst_ScenePlateAndPolylines : public QObject
{
    Q_OBJECT

private slots:
    void defaultPlate()
    {
        machine_node plate;
        QVERIFY(plate.changed && plate.plat_nodes.empty());
        QCOMPARE(plate.machine.res_x, 5760);
        // 198.144 over 5760 pixels is 0.0344 per pixel.
        QCOMPARE(plate.lcd_width(), 198.144f);
        QCOMPARE(plate.lcd_height(), 123.84f);

        const auto base = plate.create_machine_platbase();
        // The base is a little smaller than the LCD area: its half sizes are 98.5 and 61.4 against
        // 99.072 and 61.92.
        QVERIFY(near(base->vertices[2], vec3(98.5f, 61.4f, 0)));
        // Vertex 4 is in the lower layer, 0.1 below the top face at z = 0.
        QVERIFY(near(base->vertices[4], vec3(-98.5f, -61.4f, -0.1f)));
        QCOMPARE(base->texcoords[1][0], 9.85f);
        // The mesh comes back without a computed box, so a caller that needs one has to compute it
        // first.
        QVERIFY(!base->bbox.valid);

        const auto outer = plate.create_machine_platouter();
        QCOMPARE(outer->vertices.size(), std::size_t(16));
        QCOMPARE(outer->faces.size(), std::size_t(16));
        QVERIFY(outer->faces[8] == trimesh::ivec3(0, 1, 5));
        // This corner lies at half the LCD size: 198.144 / 2 = 99.072 and 123.84 / 2 = 61.92.
        QVERIFY(near(outer->vertices[6], vec3(99.072f, 61.92f, 0)));

        // Landscape LCD: the tab is not turned, and moves by -H/2 - 2 in y.
        const auto front = plate.create_machine_front();
        // Half the height plus 2 is 61.92 + 2 = 63.92, taken off the tab's own corner at (-10,
        // -2.5).
        QVERIFY(near(front->vertices[0], vec3(-10, -2.5f - 63.92f, 0)));
    }

    void portraitPlateTurnsTheTab()
    {
        // Starting from the default row keeps the fields not set below at usable values.
        MachineLcd row = machine_node().machine;
        row.name = "portrait";
        row.res_x = 1440;
        row.res_y = 2560;
        // The pixel size is in thousandths of the plate's unit: 1440 * 50 / 1000 = 72 wide and
        // 2560 * 50 / 1000 = 128 high. The area is higher than wide, which is what turns the tab.
        row.xy_pixel = 50;
        machine_node plate(row);
        const auto front = plate.create_machine_front();
        // A quarter turn about z, then (W/2 + 2, 0, 0) = (38, 0, 0).
        QVERIFY(near(front->vertices[1], vec3(38 + 2.5f, 10, 0)));
    }

    void setMachineComparesPlateFields()
    {
        machine_node plate;
        // Building the plate nodes clears the changed flag, which is set on a new plate. Without
        // this step the checks below could not tell whether set_machine raised it.
        plate.create_machine_objs(labelMesh(40, 5), trimesh::vec2(40, 5));
        QVERIFY(!plate.changed);
        MachineLcd row = plate.machine;
        row.max_file_version += 1;
        row.prev_back_color[0] = 0.5f;
        plate.set_machine(row);
        QVERIFY(!plate.changed);
        // When no field that shapes the plate differs, the whole row is ignored. The stored row
        // keeps its old version number, not just its old flag.
        QVERIFY(plate.machine.max_file_version != row.max_file_version);
        // The plate's height does count. Now the full row is taken over, including the version
        // number that was passed over before.
        row.print_zsize += 1;
        plate.set_machine(row);
        QVERIFY(plate.changed);
        QCOMPARE(plate.machine.max_file_version, row.max_file_version);
    }

    void labelScale_data()
    {
        QTest::addColumn<float>("w");
        QTest::addColumn<float>("h");
        QTest::newRow("wide") << 40.f << 5.f;
        QTest::newRow("square") << 10.f << 10.f;
    }

    void labelScale()
    {
        QFETCH(float, w);
        QFETCH(float, h);
        machine_node plate;
        auto label = labelMesh(w, h);
        // The mesh is changed in place. Vertex 1 goes from x = 40 to 20 in the wide row and from
        // 10 to 5 in the square one, and its y of 0 leaves just the offset, -1 - 63.92.
        plate.fitscale_machine_objs(label, trimesh::vec2(w, h));
        // Scale 0.5 either way, then down by 1 and beside the LCD area.
        QVERIFY(near(label->vertices[1], vec3(w * 0.5f, -1 - 63.92f, 0)));
    }

    void plateNodesAndRender()
    {
        machine_node plate;
        RecordingMachineRenderer r;
        // A null renderer is accepted and still reports success, even before any plate node
        // exists.
        QVERIFY(plate.render(nullptr));
        plate.create_machine_objs(labelMesh(20, 5), trimesh::vec2(20, 5));
        QCOMPARE(plate.plat_nodes.size(), std::size_t(4));
        // The names are in list order, which is also the order of drawing that the recorded calls
        // are checked against.
        const std::vector<std::string> names = {"plat_base", "plat_outer", "plat_front", "plat_texstr"};
        const std::vector<std::string> textures = {":/icon/icon/plat_grid.png", ":/icon/icon/plat_huan.png",
                                                   ":/icon/icon/plat_huan.png", ""};
        std::size_t i = 0;
        std::vector<std::string> expected = {"begin"};
        for (const auto& node : plate.plat_nodes) {
            QCOMPARE(node->meshobj->filename, names[i]);
            QCOMPARE(node->meshobj->gpu.texture_path, textures[i]);
            // The three plate parts keep a black first colour; the label, which is last and has no
            // texture, must have another.
            QCOMPARE(node->colors[0] == vec3(), i < 3);
            expected.push_back("node:" + std::to_string(node->pick_id));
            ++i;
        }
        expected.push_back("end");
        QVERIFY(plate.render(&r));
        QCOMPARE(r.calls, expected);
    }

    void polylineValues()
    {
        const polyline_object line(points({vec3(), vec3(), vec3(), vec3()}), false);
        // Each value is the point's index over the number of points, so four points give 0, 1/4,
        // 2/4 and 3/4 and never reach 1. The positions play no part, as all four are equal.
        QCOMPARE(line.values, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
        QCOMPARE(line.indices, (std::vector<int>{0, 1, 2, 3}));
        // With true, every point gets the value 1 instead of a ramp.
        const polyline_object flat(points({vec3(), vec3()}), true);
        QCOMPARE(flat.values, (std::vector<float>{1, 1}));
        const polyline_object empty(points({}), false);
        QVERIFY(empty.indices.empty() && empty.values.empty());
        QCOMPARE(empty.getVerts().nverts, 0);
    }

    void polylineDeleteNeedsGlCreated()
    {
        int deletes = 0;
        {
            polyline_object line(points({vec3()}), false);
            // gl_created is not set here, so the destructor must leave the callback alone.
            line.set_delOpt_Func([&](polyline_object&) { ++deletes; return true; });
        }
        QCOMPARE(deletes, 0);
        {
            polyline_object line(points({vec3()}), false);
            line.gl_created = true;
            // A null callback is refused with false. The object is then destroyed while marked as
            // created, so the destructor also has to manage without a callback.
            QVERIFY(!line.set_delOpt_Func(nullptr));
        }
        {
            polyline_object line(points({vec3()}), false);
            line.gl_created = true;
            line.set_delOpt_Func([&](polyline_object&) { ++deletes; return true; });
        }
        QCOMPARE(deletes, 1);
    }

    void treesColourMarkedPaths()
    {
        auto marked = std::make_shared<polyline_object::polyline_path_t>();
        marked->points = points({vec3(0, 0, 0)});
        marked->marked = true;
        // This path does not touch marked, so it relies on the default and comes out blue, while
        // the marked one is red.
        auto plain = std::make_shared<polyline_object::polyline_path_t>();
        plain->points = points({vec3(1, 0, 0)});
        polylines_node::PathList paths = {marked, plain};
        const polylines_node group(paths);
        QVERIFY(group.nodes.front()->colors[0] == vec3(1, 0, 0));
        QVERIFY(group.nodes.back()->colors[0] == vec3(0, 0, 1));
        QVERIFY(group.nodes.front()->is_visiable() && group.nodes.back()->is_visiable());
    }

    void showOnlyAndShowAll()
    {
        polylines_node::PointLists lines = {points({vec3(0, 0, 0)}), points({vec3(1, 1, 1)}), points({vec3(2, 2, 2)})};
        polylines_node group(lines);
        // With three lines the valid indices are 0 to 2, so -1 and 3 are the nearest values
        // outside the range on either side.
        QVERIFY(!group.setPolyLineShowOnly(-1));
        QVERIFY(!group.setPolyLineShowOnly(3));
        QVERIFY(group.setPolyLineShowOnly(0));
        auto it = group.nodes.begin();
        QVERIFY((*it)->is_visiable());
        QVERIFY(!(*++it)->is_visiable());
        // Showing one line paints all of them red, the hidden ones too.
        for (const auto& node : group.nodes) QVERIFY(node->colors[0] == vec3(1, 0, 0));

        group.setPolyLineShowAll(false);
        RecordingPolyLineRenderer r;
        QVERIFY(group.render(&r));
        // The begin and end calls come from the scene and not from the group, so three calls mean
        // that all three lines were drawn, although false was passed above.
        QCOMPARE(r.calls.size(), std::size_t(3));
    }

    void traceOnlyWhenAsked()
    {
        const std::string cwdTrace = (std::filesystem::current_path() / "watch.txt").string();
        // A watch.txt may already be in the working directory, so the test compares its presence
        // before and after instead of asking that it be absent.
        const bool existed = std::filesystem::exists(cwdTrace);
        // The point (9, 9, 9) belongs to the line that is not shown, so it must not turn up in the
        // trace.
        polylines_node::PointLists lines = {points({vec3(9, 9, 9)}), points({vec3(0, 0, 0), vec3(1.5f, 2, -3)})};
        polylines_node group(lines);
        polylines_node::set_trace_points(false);
        QVERIFY(group.setPolyLineShowOnly(1));
        // The path is static, so this check needs that no earlier slot has written a trace.
        QVERIFY(polylines_node::trace_file_path().empty());

        polylines_node::set_trace_points(true);
        QVERIFY(group.setPolyLineShowOnly(1));
        polylines_node::set_trace_points(false);
        const std::string path = polylines_node::trace_file_path();
        QVERIFY(!path.empty());
        QCOMPARE(std::filesystem::path(path).filename().string(), std::string("watch.txt"));
        // Both counts are 2, as the group has two lines and the line shown has two points. The
        // text has no newline after the last word.
        QCOMPARE(readAll(path), std::string("polylines_node : count = 2 .\n"
                                            "polyline_node: count = 2\n"
                                            "point(0,0,0)\n"
                                            "point(1.5,2,-3)\n"
                                            "polyline_node: end"));
        QCOMPARE(std::filesystem::exists(cwdTrace), existed);
        // This removes the whole parent directory, so the trace must stay in a directory of its
        // own.
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
};

QTEST_APPLESS_MAIN(tst_ScenePlateAndPolylines)
#include "tst_ScenePlateAndPolylines.moc"

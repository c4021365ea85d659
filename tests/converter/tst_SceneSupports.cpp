// Support and cross-brace nodes, their tool records, and the split preview.

#include "converter/support/SceneMeshes.h"
#include "scene/inst_mainnode.h"
#include "scene/scene_nodes.h"
#include "scene/split_dynamic_node.h"
#include "scene/support_node.h"
#include "scene/tool_supcross_info.h"

#include "converter/support/VecChecks.h"

#include <QtTest>

using trimesh::vec3;
using VecChecks::near;
using VecChecks::translation;
using trimesh::vec4;

namespace {

// Only the caller's four values vary between records, so a failed compare in the tests points to
// one of them. The trunk ids and the matrix keep their defaults.
std::shared_ptr<tool_suppnode_info> suppRecord(int main_id, const std::string& name, int a, int b)
{
    auto r = std::make_shared<tool_suppnode_info>();
    r->main_id = main_id;
    r->type_name = "support_node";
    r->name = name;
    r->set_structid(a, b);
    return r;
}

} // namespace

class tst_SceneSupports : public QObject
{
    Q_OBJECT

private slots:
    // Construction draws two values from the pick counter and the node keeps the first: with the
    // counter at 10, pick_id becomes 11 and the counter ends at 12.
    void meshObjectConstructionUsesTwoIds()
    {
        auto obj = std::make_shared<mesh_object>(boxMesh(vec3(0, 0, 0), vec3(2, 2, 2)), nullptr);
        const int32_t before = scene_nodes::m_pickId;
        const support_node node(obj);
        QCOMPARE(scene_nodes::m_pickId, before + 2);
        QCOMPARE(node.pick_id, before + 1);
        QCOMPARE(node.meshobj, obj);
        // The box runs from 0 to 2, so its centre (1, 1, 1) becomes the translation, while the
        // vertex bounding box keeps its corner at (2, 2, 2).
        QVERIFY(translation(node.local_matrix) == vec3(1, 1, 1));
        QVERIFY(node.colors[0] == vec3(0.691f, 0.438f, 0.32f));
        QVERIFY(node.nodeverts.bbox.max == vec3(2, 2, 2));
    }

    void followsMainNodeOrStandsAlone()
    {
        auto instance = std::make_shared<inst_mainnode>();
        instance->add_main(boxMesh(vec3(0, 0, 0), vec3(2, 2, 2)), "m", 0);
        auto support = instance->add_support(triangleMesh(), "s1");
        QCOMPARE(support->meshobj->filename, std::string("inner_support"));
        QCOMPARE(support->type_name, std::string("s1"));
        support->set_transform(vec3(10, 0, 0), vec3(2, 2, 2), vec4(0, 0, 0, 1), vec3(-1, 1, 1));
        // Column-major: the scale is on the diagonal, the translation in elements 12 to 14. The -1
        // passed as last argument leaves no mark, since element 0 is +2.
        const float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 10, 0, 0, 1};
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(support->local_matrix[i], expected[i]);
            QCOMPARE(support->nodeverts.matrix[i], expected[i]);
        }
        // The main node moves: the support follows, placed by its stored
        // values (set_transform does not store its arguments).
        instance->main_node->set_wpos(0, 5, 0);
        support->fresh_transform_matrix();
        QVERIFY(translation(support->local_matrix) == vec3(0, 0, 0));
        QVERIFY(translation(support->nodeverts.matrix) == vec3(0, 5, 0));
        // The support outlives the instance. Without the main node its offset no longer counts, so
        // the call below gives (10, 0, 0) and not (10, 5, 0).
        instance.reset();
        support->set_transform(vec3(10, 0, 0), vec3(2, 2, 2), vec4(0, 0, 0, 1), vec3(1, 1, 1));
        QVERIFY(translation(support->nodeverts.matrix) == vec3(10, 0, 0));
    }

    // The matrix terms use the components as given. For z = w = 1 the first column is 1 - 2zz =
    // -1, 2zw = 2 and 0, where a normalised quaternion would give (0, 1, 0). For w = 2 alone the
    // diagonal stays 1, because w does not enter it.
    void quaternionIsNotNormalised()
    {
        support_node node(triangleMesh(), "support_node", 0);
        node.set_transform(vec3(), vec3(1, 1, 1), vec4(0, 0, 0, 2), vec3(1, 1, 1));
        QVERIFY(node.local_matrix[0] == 1 && node.local_matrix[5] == 1 && node.local_matrix[10] == 1);
        node.set_transform(vec3(), vec3(1, 1, 1), vec4(0, 0, 1, 1), vec3(1, 1, 1));
        QVERIFY(vec3(node.local_matrix[0], node.local_matrix[1], node.local_matrix[2]) == vec3(-1, 2, 0));
    }

    // The limit is z = -1 and it is strict: -1.5 hides a piece, -1 does not. The name trunk_top is
    // exempt even at -5.
    void hideLowSupports_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<float>("z");
        QTest::addColumn<bool>("hideLow");
        QTest::addColumn<bool>("shown");
        QTest::newRow("top piece never hidden") << "trunk_top" << -5.f << true << true;
        QTest::newRow("low piece hidden") << "trunk" << -1.5f << true << false;
        QTest::newRow("strict comparison") << "trunk" << -1.f << true << true;
        QTest::newRow("without the flag") << "trunk" << -5.f << false << true;
    }

    void hideLowSupports()
    {
        QFETCH(QString, name);
        QFETCH(float, z);
        QFETCH(bool, hideLow);
        QFETCH(bool, shown);
        support_node node(triangleMesh(), "support_node", 0);
        node.name = name.toStdString();
        // This call also updates the visibility, so it must come before is_visiable. Hiding leaves
        // red, green and blue alone and lowers alpha to 0.002, not to zero.
        const vec4 colour = node.fresh_color(vec3(0, 0, z), hideLow);
        QCOMPARE(node.is_visiable(), shown);
        QCOMPARE(colour[3], shown ? 1.0f : 0.002f);
        QVERIFY(vec3(colour[0], colour[1], colour[2]) == vec3(0.691f, 0.438f, 0.32f));
    }

    void supportRecordFromInstance()
    {
        auto instance = std::make_shared<inst_mainnode>();
        instance->add_main(triangleMesh(), "m", 0);
        auto support = instance->add_support(triangleMesh(), "s");
        const auto record = support->get_toolnode_info();
        QVERIFY(std::dynamic_pointer_cast<tool_suppnode_info>(record));
        QVERIFY(!std::dynamic_pointer_cast<tool_supcross_info>(record));
        QCOMPARE(record->main_id, instance->main_node->pick_id);
        QCOMPARE(record->name, std::string("s"));
        // Comparing the shared pointers shows that a second call hands out the same record object,
        // not an equal copy.
        QCOMPARE(support->get_toolnode_info(), record);

        support_node alone(triangleMesh(), "support_node", 0);
        QCOMPARE(alone.get_toolnode_info()->main_id, -1);
    }

    // The second argument makes names count, and then the match is one-sided: support_12 accepts
    // support, but not the reverse. With false the names are ignored, yet struct ids (3, 4) and
    // (3, 5) still differ, and a base-class record is refused although main id and type name
    // agree.
    void supportRecordCompare()
    {
        const auto longer = suppRecord(1, "support_12", 3, 4);
        const auto shorter = suppRecord(1, "support", 3, 4);
        QVERIFY(longer->compare(shorter, true));
        QVERIFY(!shorter->compare(longer, true));
        QVERIFY(shorter->compare(longer, false));
        QVERIFY(!longer->compare(suppRecord(1, "support", 3, 5), false));
        auto plain = std::make_shared<tool_node_info>();
        plain->main_id = 1;
        plain->type_name = "support_node";
        QVERIFY(!longer->compare(plain, false));
    }

    // The trunk id pair decides between cross records, but is ignored between support records. A
    // support record never matches the cross record here, even with equal main id and type name.
    void crossRecords()
    {
        tool_supcross_info cross;
        cross.main_id = 1;
        cross.type_name = "support_node";
        QCOMPARE(cross.trunk_ids[0], -1);
        cross.set_trunk_idpair(5, 6);
        QVERIFY(!cross.compare(suppRecord(1, "", 0, 0), false));
        const auto copy = cross.clone();
        QVERIFY(cross.compare(copy, false));
        copy->set_trunk_idpair(5, 7);
        QVERIFY(!cross.compare(copy, false));

        auto supp = suppRecord(1, "", 0, 0);
        supp->set_trunk_idpair(9, 9);
        QVERIFY(supp->compare(suppRecord(1, "", 0, 0), false));
        float m[16] = {};
        // Element 0 is still zero in this matrix, so the 1 read after the reset shows that the
        // identity was restored.
        m[12] = 3;
        supp->set_matrix_4x4(m);
        QCOMPARE(supp->get_matrix_4x4()[12], 3.0f);
        supp->reset_matrix_4x4();
        QCOMPARE(supp->get_matrix_4x4()[0], 1.0f);
        QVERIFY(std::dynamic_pointer_cast<tool_suppnode_info>(supp->clone()));
    }

    void splitPreviewColours()
    {
        // Two triangles sharing the edge 1-2, and a third apart.
        auto mesh = std::make_shared<trimesh::TriMesh>();
        for (int i = 0; i < 7; ++i) mesh->vertices.emplace_back(float(i), float(i % 2), 0.f);
        mesh->faces = {{0, 1, 2}, {1, 3, 2}, {4, 5, 6}};
        split_dynamic_node node(mesh);
        QVERIFY(!node.is_pickable() && node.is_visiable());
        QCOMPARE(node.meshobj->filename, std::string("inner_split_dynamic_node"));

        std::vector<int> none;
        node.reset_faceids(none);
        for (const auto& c : node.meshobj->trimesh->colors) QVERIFY(c == vec4(0.691f, 0.438f, 0.32f, 1.0f));

        std::vector<int> shared = {0, 1};
        node.reset_faceids(shared);
        const auto& colours = node.meshobj->trimesh->colors;
        // Faces 0 and 1 cover vertices 0 to 3. Vertices 4 to 6 belong to face 2 alone and must not
        // turn red.
        for (int v = 0; v < 7; ++v)
            QCOMPARE(colours[std::size_t(v)] == vec4(0.88f, 0, 0, 0.3f), v < 4);

        std::vector<int> other = {2};
        node.reset_faceids(other);
        QVERIFY(node.meshobj->trimesh->colors[0] == vec4(0.691f, 0.438f, 0.32f, 1.0f));
        QVERIFY(node.meshobj->trimesh->colors[5] == vec4(0.88f, 0, 0, 0.3f));
        // The node paints its own mesh; the one handed to the constructor stays without colours.
        QVERIFY(mesh->colors.empty());

        const auto shown = node.meshobj;
        // Valid faces are 0 to 2, so 3 is the first index past the end. The failed call must leave
        // the mesh object on display as it was.
        std::vector<int> bad = {3};
        QVERIFY_EXCEPTION_THROWN(node.reset_faceids(bad), std::out_of_range);
        QCOMPARE(node.meshobj, shown);
    }
};

QTEST_APPLESS_MAIN(tst_SceneSupports)
#include "tst_SceneSupports.moc"

/*
 * Checks the shared holders that keep picked faces, mesh defects, support hints and the symmetry
 * preview as plain vertex lists, without drawing anything. Each test fills a holder through its
 * methods and then reads its public lists and change flags, which are what a renderer would take
 * over. The holders are singletons, so cleanup() empties the face and hint holders and leaves
 * support mode after each test, while the defect and preview tests clear theirs at the start. The
 * hint lists are read under the holder's mutex, which is taken after the last call that changes
 * them.
 */
#include <QTest>

#include <memory>

#include "core/Model.h"
#include "scene/BadEdgeShow.h"
#include "scene/BadTriShow.h"
#include "scene/ModelHintData.h"
#include "scene/PickId.h"
#include "scene/SymmetryPreviewData.h"
#include "view/render/ApointFacesShow.h"
#include "view/WindowOpPara.h"

// The holders through which other subsystems hand geometry to the view.
class TestRenderDataHolders : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void facesAddRemoveAndClear();
    void removingFromNoFacesChangesNothing();
    void pickedPointFollowsItsModel();
    void facesOfARemovedModelGo();
    void defectListsAndDirtyFlag();
    void guideMarksOnlyInSupportModeWithGuideLines();
    void guideMarksBelowEachSupportPoint();
    void removingAModelsHints_data();
    void removingAModelsHints();
    void clearAllEmptiesBothMaps();
    void symmetryPreviewTakesWholeTriangles();
};

void TestRenderDataHolders::cleanup()
{
    // The face holder keeps raw pointers to models that were locals of the test just ended. They
    // dangle by now, so they are dropped before another test can meet them.
    ApointFacesShow::getInstance()->clear();
    ModelHintData::getInstance()->clearAll(false);
    WindowOpPara::getInstance()->isSupportMode = false;
}

static const QVector3D corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

void TestRenderDataHolders::facesAddRemoveAndClear()
{
    ApointFacesShow* faces = ApointFacesShow::getInstance();
    Model model("a");
    faces->addFace(corners, &model, {0.2f, 0.2f, 0});
    QCOMPARE(faces->faceCount(), 1);
    // One face fills three lists: one model, three corners and one picked point. Adding and
    // removing must keep them in step.
    QCOMPARE(faces->faceCorners.size(), 3);
    faces->removeLastFace();
    QCOMPARE(faces->faceCount(), 0);
    QVERIFY(faces->faceCorners.isEmpty() && faces->localPoints.isEmpty());
    for (int i = 0; i < 3; ++i)
        faces->addFace(corners, &model, {0.1f * i, 0, 0});
    faces->clear();
    QCOMPARE(faces->faceCount(), 0);
    QVERIFY(faces->faceCorners.isEmpty() && faces->localPoints.isEmpty());
}

void TestRenderDataHolders::removingFromNoFacesChangesNothing()
{
    // Has to come before the call. The text must match exactly, and the test also fails if the
    // warning is not logged.
    QTest::ignoreMessage(QtWarningMsg, "ApointFacesShow::removeLastFace: no face to remove");
    ApointFacesShow::getInstance()->removeLastFace();
    QCOMPARE(ApointFacesShow::getInstance()->faceCount(), 0);
}

// The picked point is kept in the model's own frame: moved with the model,
// it stays on the face.
void TestRenderDataHolders::pickedPointFollowsItsModel()
{
    ApointFacesShow* faces = ApointFacesShow::getInstance();
    Model model("moved");
    model._m_position = QVector3D(10, 0, 0);
    model._m_lift = 2;
    faces->addFace(corners, &model, {10.25f, 0.5f, 2});
    // Position and lift are taken off the picked point: 10.25 - 10 = 0.25 across, and 2 - 2 = 0 in
    // height.
    QCOMPARE(faces->localPoints.first(), QVector3D(0.25f, 0.5f, 0));
    model._m_position = QVector3D(-5, 3, 0);
    QMatrix4x4 placement;
    model.getModelMatrix(placement);
    // The same local point under the new placement: 0.25 - 5 = -4.75, 0.5 + 3 = 3.5, and 0 plus
    // the lift of 2.
    QCOMPARE(placement.map(faces->localPoints.first()), QVector3D(-4.75f, 3.5f, 2));
}

void TestRenderDataHolders::facesOfARemovedModelGo()
{
    ApointFacesShow* faces = ApointFacesShow::getInstance();
    Model kept("kept"), removed("removed");
    // The removed model's faces stand on both sides of the kept one, so the removal has to handle
    // the first and the last entry. The point at 0.5 shows that the right one was kept.
    faces->addFace(corners, &removed, {});
    faces->addFace(corners, &kept, {0.5f, 0, 0});
    faces->addFace(corners, &removed, {});
    faces->removeModel(&removed);
    QCOMPARE(faces->models, QVector<Model*>{&kept});
    QCOMPARE(faces->faceCorners.size(), 3);
    QCOMPARE(faces->localPoints, QVector<QVector3D>{QVector3D(0.5f, 0, 0)});
}

void TestRenderDataHolders::defectListsAndDirtyFlag()
{
    BadEdgeShow* edges = BadEdgeShow::getInstance();
    edges->clear();
    // clear() itself raises the flag, so it is lowered by hand to start from a known state.
    edges->dirty = false;
    edges->setEdges({{1, 2, 3}, {4, 5, 6}});
    // A second call adds another list and does not replace the first. Each list is flat: two
    // points become six floats.
    edges->setEdges({{7, 8, 9}, {0, 0, 0}});
    QCOMPARE(edges->lineLists.size(), 2);
    QCOMPARE(edges->lineLists.first(), (QVector<float>{1, 2, 3, 4, 5, 6}));
    edges->clear();
    QVERIFY(edges->lineLists.isEmpty());
    QVERIFY(edges->dirty);

    BadTriShow* triangles = BadTriShow::getInstance();
    triangles->clear();
    triangles->setTriangles({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    // Three corners become one list of nine floats.
    QCOMPARE(triangles->triangleLists, (QVector<QVector<float>>{{1, 0, 0, 0, 1, 0, 0, 0, 1}}));
}

// Outside support mode, or with the guide lines off, nothing changes: not
// even the model's other hints are removed.
void TestRenderDataHolders::guideMarksOnlyInSupportModeWithGuideLines()
{
    ModelHintData* hints = ModelHintData::getInstance();
    Model model("m");
    hints->setHint(2, model._m_id, {{0, 0, 0}, {1, 0, 0}}, {0xff0000, 0xff0000}, 0);
    // Each pass lacks one of the two conditions: first support mode is off with guide lines on,
    // then the other way round.
    for (bool supportMode : {false, true}) {
        WindowOpPara::getInstance()->isSupportMode = supportMode;
        hints->refreshModel(&model, {{1, 1, 1}}, !supportMode);
        // Taken after refreshModel() has returned and released at the end of the pass, so the next
        // refresh does not run with the mutex held.
        QMutexLocker lock(&hints->mutex);
        const HintRecord* record = hints->record(2, model._m_id, 0);
        // The hint set above still has its two points in slot B, and slot A, where guide marks go,
        // stays empty.
        QCOMPARE(record->slotB.vertices.size(), size_t(2));
        QVERIFY(record->slotA.vertices.empty());
    }
}

void TestRenderDataHolders::guideMarksBelowEachSupportPoint()
{
    ModelHintData* hints = ModelHintData::getInstance();
    Model model("m");
    WindowOpPara::getInstance()->isSupportMode = true;
    // The last argument chooses the map: this hint goes into map 1, whereas the marks read below
    // are in map 0.
    hints->setHint(2, model._m_id, {{0, 0, 0}, {1, 0, 0}}, {}, 1);
    hints->refreshModel(&model, {{1, 2, 3}, {4, 5, 6}}, true);
    QMutexLocker lock(&hints->mutex);
    const HintRecord* marks = hints->record(2, model._m_id, 0);
    // Each support point gives a short line from the point to 0.3 below it: 3 to 2.7 and 6 to 5.7.
    // Two points make four vertices, with one colour for each.
    QCOMPARE(marks->slotA.vertices, (std::vector<QVector3D>{{1, 2, 3}, {1, 2, 2.7f}, {4, 5, 6}, {4, 5, 5.7f}}));
    QCOMPARE(marks->slotA.colours, (std::vector<int>(4, 0xAAAAAA)));
    QVERIFY(marks->slotA.dirty);
    QVERIFY(marks->pickable);
    // The model's hover hints in map 1 went with the refresh.
    QVERIFY(hints->maps[1].find(model._m_id) == hints->maps[1].end());
    QVERIFY(PickId::isHint(hints->pickIdBase));
}

void TestRenderDataHolders::removingAModelsHints_data()
{
    QTest::addColumn<bool>("keepEntries");
    QTest::newRow("keep entries: guide marks stay, hover hints go") << true;
    QTest::newRow("drop entries") << false;
}

void TestRenderDataHolders::removingAModelsHints()
{
    QFETCH(bool, keepEntries);
    ModelHintData* hints = ModelHintData::getInstance();
    Model model("m"), other("other");
    // Hints are filed by model id, so the two models get fixed, different ids.
    model._m_id = 101;
    other._m_id = 102;
    WindowOpPara::getInstance()->isSupportMode = true;
    // The refresh goes first because it clears the model's other hints: a hint set before it would
    // be gone by the time removeModel() runs.
    hints->refreshModel(&model, {{1, 2, 3}}, true);
    hints->setHint(2, model._m_id, {{0, 0, 0}, {1, 0, 0}}, {}, 0);
    hints->setHint(1, other._m_id, {{0, 0, 0}}, {}, 0);
    hints->removeModel(model._m_id, keepEntries);
    QMutexLocker lock(&hints->mutex);
    const auto entry = hints->maps[0].find(model._m_id);
    if (keepEntries) {
        QVERIFY(entry != hints->maps[0].end());
        const HintRecord& marks = entry->second[2];
        // One support point is one line, so two vertices stay in slot A while the hint in slot B
        // is emptied.
        QCOMPARE(marks.slotA.vertices.size(), size_t(2));
        QVERIFY(marks.slotB.vertices.empty());
        QVERIFY(!marks.slotB.dirty);
    } else {
        QVERIFY(entry == hints->maps[0].end());
    }
    // Holds in both rows: the other model's hint must survive whichever way this one is removed.
    QCOMPARE(hints->maps[0].at(other._m_id)[1].slotB.vertices.size(), size_t(1));
}

void TestRenderDataHolders::clearAllEmptiesBothMaps()
{
    ModelHintData* hints = ModelHintData::getInstance();
    hints->setHint(2, 1, {{0, 0, 0}}, {}, 0);
    hints->setHint(3, 2, {{0, 0, 0}}, {}, 1);
    // With true, the entry in map 0 stays and just its vertices go. With false, the entries go as
    // well and both maps end up empty.
    hints->clearAll(true);
    QCOMPARE(hints->maps[0].size(), size_t(1));
    QVERIFY(hints->maps[0].at(1)[2].slotB.vertices.empty());
    hints->clearAll(false);
    QVERIFY(hints->maps[0].empty() && hints->maps[1].empty());
}

void TestRenderDataHolders::symmetryPreviewTakesWholeTriangles()
{
    SymmetryPreviewData* preview = SymmetryPreviewData::getInstance();
    preview->clear();
    preview->changed = false;
    std::vector<QVector3D> corners;
    // Seven corners make two whole triangles, and the seventh is left out. Each triangle is stored
    // as 18 floats, six for each corner.
    for (int i = 0; i < 7; ++i)
        corners.push_back(QVector3D(i, i % 2, 0));
    preview->addTriangles(corners);
    QCOMPARE(preview->meshes.size(), 1);
    QCOMPARE(preview->meshes.first().size(), 2 * 18);
    QVERIFY(preview->changed);
    // Lowered again, so that the check at the end sees the flag raised by clear() and not by the
    // triangles added before.
    preview->changed = false;
    preview->clear();
    QVERIFY(preview->meshes.isEmpty());
    QVERIFY(preview->changed);
}

// Starts a core application without a GUI, which is enough since nothing here opens a window or a
// GL context.
QTEST_GUILESS_MAIN(TestRenderDataHolders)
#include "tst_RenderDataHolders.moc"

/*
 * Checks the helpers the tools share: choosing target models, turning them into id text and back,
 * finding the centre of their common box, refreshing the view's visible range, and finding a
 * record's models again. Each test builds its scene from boxes after init() has emptied it. The
 * expected ids rely on that, since the first box added then has id 0.
 */
#include <QTest>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/OperationRecord.h"
#include "scene/LoadedFileListModel.h"
#include "tools/OperationHelpers.h"
#include "tools/support/Scene.h"
#include "view/WindowOpPara.h"

class TestOperationHelpers : public QObject
{
    Q_OBJECT
private slots:
    void init() { scene::clear(); }
    void collectTargets();
    void parseIdList();
    void idsText();
    void boxCentreOfSeveralModels();
    void planesAfterTransform_data();
    void planesAfterTransform();
    void recordFollowsSerialNotAddress();
};

void TestOperationHelpers::collectTargets()
{
    Model* a = scene::addBox();
    Model* b = scene::addBox();
    Model* c = scene::addBox();
    Model* loose = scene::addBox();
    for (Model* m : {a, b, c})
        m->_m_selected = true;
    QVector<Model*> out;
    // A selected model stands for the whole selection, which comes back in scene order, whichever
    // member was passed.
    QVERIFY(collectTargetModels(b, out));
    QCOMPARE(out, (QVector<Model*>{a, b, c}));
    // A model outside the selection is taken alone. The list still held three models from the call
    // before, so this also shows that it is replaced and not extended.
    collectTargetModels(loose, out);
    QCOMPARE(out, QVector<Model*>{loose});
    // With no model given, the selection itself is the target.
    collectTargetModels(nullptr, out);
    QCOMPARE(out.size(), 3);
    loose->_m_deleted = true;
    collectTargetModels(loose, out);
    QVERIFY(out.isEmpty());
    // A selected model the user deleted while a job still holds it is no
    // target any more.
    b->_m_deleted = true;
    collectTargetModels(a, out);
    QCOMPARE(out, (QVector<Model*>{a, c}));
    b->_m_deleted = false;
}

void TestOperationHelpers::parseIdList()
{
    Model* first = scene::addBox();  // id 0
    scene::addBox();                 // id 1
    scene::addBox();                 // id 2
    Model* fourth = scene::addBox(); // id 3
    QCOMPARE(first->_m_id, 0);
    // The list starts with a model already in it, because parsing appends to what is there.
    QVector<Model*> out{fourth};
    // Id 3 is present already and is not added twice, the empty piece counts as id 0 and brings in
    // the first box, and 7 matches no model and is skipped.
    parseModelIndexList("3,,7", out);
    QCOMPARE(out, (QVector<Model*>{fourth, first}));
}

void TestOperationHelpers::idsText()
{
    for (int i = 0; i < 3; ++i)
        scene::addBox();
    // The old text must go even when there is no model to list.
    QString text = "stale";
    selectedModelIdsText(text);
    QVERIFY(text.isEmpty());
    scene::makeCurrent(ModelSet::getInstance()->modelAt(1));
    selectedModelIdsText(text);
    QCOMPARE(text, QString("1"));
    // Select-all overrides the single current model, so the text grows from one id to three.
    LoadedFileListModel::getInstance()->bSelectAll = true;
    selectedModelIdsText(text);
    QCOMPARE(text, QString("0,1,2"));
    QVector<Model*> back;
    parseModelIndexList(text, back);
    QCOMPARE(back.size(), 3);
}

void TestOperationHelpers::boxCentreOfSeveralModels()
{
    // An empty list gives the origin, so callers get a usable point without a check of their own.
    QCOMPARE(modelsBoxCentre({}), QVector3D(0, 0, 0));
    Model* left = scene::addBox(QVector3D(10, 10, 10), -20, 0);
    Model* right = scene::addBox(QVector3D(10, 10, 20), 30, 4);
    right->_m_scale = Vec3d(2, 1, 1);
    right->_m_lift = 5;
    // X: -25 .. 40; Y: -5 .. 9; Z: base 5 at the centres, 0..10 and -5..25.
    const QVector3D centre = modelsBoxCentre({left, right});
    QCOMPARE(centre.x(), 7.5f);
    QCOMPARE(centre.y(), 2.0f);
    // The lowest point is the left box's centre less 5. The highest is the right one's centre plus
    // its lift of 5, which the position does not include, plus half its height, 10.
    QCOMPARE(centre.z(), (left->_m_position.z() - 5 + right->_m_position.z() + 5 + 10) / 2);
}

void TestOperationHelpers::planesAfterTransform_data()
{
    QTest::addColumn<double>("bottomRatio");
    QTest::addColumn<double>("topRatio");
    QTest::addColumn<float>("bottomFactor");
    QTest::addColumn<float>("topFactor");
    // At the ends a plane is moved clear of the model: for height 40 the bottom goes to -40 and
    // the top to 80, so neither cuts anything.
    QTest::newRow("ends switch planes off") << 0.0 << 1.0 << -1.0f << 2.0f;
    // The bottom plane is switched off at ratio 1 as well as at 0.
    QTest::newRow("bottom at one too") << 1.0 << 0.5 << -1.0f << 0.5f;
    QTest::newRow("inside") << 0.25 << 0.75 << 0.25f << 0.75f;
}

void TestOperationHelpers::planesAfterTransform()
{
    QFETCH(double, bottomRatio);
    QFETCH(double, topRatio);
    QFETCH(float, bottomFactor);
    QFETCH(float, topFactor);
    scene::addBox(QVector3D(10, 10, 40));
    WindowOpPara* view = WindowOpPara::getInstance();
    view->bottomVisibleHeight_Ratio = bottomRatio;
    view->topVisibleHeight_Ratio = topRatio;
    refreshViewAfterTransform();
    QCOMPARE(view->maxVisibleHeight, 40.0f);
    // A ratio of 0.25 gives 40 * 0.25 = 10, plus the small offset added to both planes.
    QCOMPARE(view->bottomVisibleHeight, float(double(40.0f * bottomFactor) + 0.00001));
    QCOMPARE(view->topVisibleHeight, float(double(40.0f * topFactor) + 0.00001));
}

void TestOperationHelpers::recordFollowsSerialNotAddress()
{
    Model* m = scene::addBox();
    OperationRecord record;
    record.model = m;
    record.models = {m};
    // Binding stores the serials by which liveModel() and getLiveModels() recognise the models
    // later; the pointers alone are not enough.
    record.bindModelSerials();
    QCOMPARE(record.liveModel(), m);
    // Another model at the same address has another serial.
    record.modelSerial += 1000;
    record.modelSerials[0] += 1000;
    QVERIFY(record.liveModel() == nullptr);
    QVector<Model*> live;
    OperationRecord::getLiveModels(record, live);
    QVERIFY(live.isEmpty());
    // A model that was not in the scene when gathered never becomes live.
    OperationRecord unbound;
    // The pointer is valid here, but no serial was bound, so the record must not find the model.
    unbound.model = m;
    QVERIFY(unbound.liveModel() == nullptr);
}

QTEST_GUILESS_MAIN(TestOperationHelpers)
#include "tst_OperationHelpers.moc"

/*
 * Drives the facade behind the dialogs and checks what reaches the tools, the view and the scene.
 * Recording operations are set up under the tool names, so an apply call ends as a request text
 * that a test can compare. The facade, the view state and the scene outlive each test: init
 * empties the recordings and resets the cut state, plane and line, while cleanup empties the scene
 * and the collision list. Flags are not reset, so the order of the tests matters for the start
 * values.
 */
#include "../settings/support/SettingsFixture.h"
#include "app/support/ShellScene.h"
#include "core/Model.h"
#include "settings/ConfigSet.h"
#include "tools/ToolsProxy.h"
#include "ui/CollisionDetectModel.h"
#include "ui/DialogManage.h"
#include "view/WindowOpPara.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

class tst_DialogManage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startValues_data();
    void startValues();
    void everyWriteNotifies_data();
    void everyWriteNotifies();
    void cutLineReadiness_data();
    void cutLineReadiness();
    void applyPosts_data();
    void applyPosts();
    void cutLineGoesOutWithItsPlane();
    void drawnLineBecomesTheSymmetryLineOnlyInThatState();
    void symmetryLineNeedsASizedView();
    void collisionMarksOnlyTheChosenModels();
    void aboutTextLines();
    void lowerLayersSeeTheFacade();

private:
    RecordingOp* op_(const QString& name);

    SettingsFixture fixture;
    // Held by pointer, so that the operations keep their addresses while the vector grows.
    std::vector<std::unique_ptr<RecordingOp>> ops;
};

void tst_DialogManage::initTestCase()
{
    fixture.freshStore();
    // Read once, when the facade is made.
    ConfigSet::getInstance()->setGlobalConfParaS("visibilitySupportShotcutHelp", "1");
    for (const char* name : {"cut", "reduceFaces", "selTrisTess", "smoothFaces", "selTrisDigOut", "autoOrient",
                             "detectSuspend", "symmetrySupport"})
        ops.push_back(std::make_unique<RecordingOp>(name));
}

void tst_DialogManage::init()
{
    for (auto& op : ops)
        op->requests.clear();
    DialogManage* dialogs = DialogManage::getInstance();
    // The state goes first: in the "symmetricalSupport" state a written line can post a symmetry
    // request, and the line reset below would then put one into the recordings just emptied.
    dialogs->setCurrentCutState(QString());
    dialogs->setCutFace(0, 0);
    dialogs->setCutLineCoordinate(0, 0, 0, 0);
}

void tst_DialogManage::cleanup()
{
    shellScene::clear();
    CollisionDetectModel::getInstance()->clear();
}

// Gives null for a name that initTestCase did not list. The callers use the result unchecked, so a
// new tool name has to be added there first.
RecordingOp* tst_DialogManage::op_(const QString& name)
{
    for (auto& op : ops) {
        if (op->name == name)
            return op.get();
    }
    return nullptr;
}

// Has to run before the tests that change flags; lowerLayersSeeTheFacade, for one, leaves
// addTagConvexFlag false. The cut line row sees the zero line that init has just written.
void tst_DialogManage::startValues_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("busy mask allowed") << "softwareMaskSwitch" << QVariant(true);
    QTest::newRow("tags raised") << "addTagConvexFlag" << QVariant(true);
    QTest::newRow("support help from the settings") << "dialogSupportShortcutHelpVisible" << QVariant(true);
    QTest::newRow("profile page") << "dialogProfileCurrentIndex" << QVariant(0);
    QTest::newRow("a dialog") << "dialogCopyVisible" << QVariant(false);
    QTest::newRow("no cut line") << "bCutReady" << QVariant(false);
}

void tst_DialogManage::startValues()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    // An unknown property name gives an invalid QVariant, so a misspelt or removed property fails
    // the comparison.
    QCOMPARE(DialogManage::getInstance()->property(property.toLatin1()), value);
}

// Views rely on the notify of every write, also of an unchanged value.
void tst_DialogManage::everyWriteNotifies_data()
{
    QTest::addColumn<int>("index");
    const QMetaObject* meta = &DialogManage::staticMetaObject;
    int own = 0;
    // Every property above QObject's: the flags come from a generated base.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i, ++own)
        QTest::newRow(meta->property(i).name()) << i;
    // Guards the generated rows: when a property is added or lost this count has to be changed on
    // purpose, and a loop that found nothing cannot pass unseen.
    QCOMPARE(own, 46);
}

void tst_DialogManage::everyWriteNotifies()
{
    QFETCH(int, index);
    DialogManage* dialogs = DialogManage::getInstance();
    const QMetaProperty property = dialogs->metaObject()->property(index);
    QVERIFY(property.isWritable());
    QVERIFY(property.hasNotifySignal());
    QSignalSpy notified(dialogs, property.notifySignal());
    const QVariant before = property.read(dialogs);
    // Writes back the value just read. That makes it an unchanged write, which must still notify
    // once, and it leaves the facade as it was for the next row.
    QVERIFY(property.write(dialogs, before));
    QCOMPARE(notified.count(), 1);
    QCOMPARE(property.read(dialogs), before);
}

void tst_DialogManage::cutLineReadiness_data()
{
    QTest::addColumn<QVector<int>>("line");
    QTest::addColumn<bool>("ready");
    // One coordinate other than zero is enough: 0, 7, 0, 0 counts as a line. Only four zeros mean
    // that nothing is drawn.
    QTest::newRow("one end off the corner") << QVector<int>{0, 7, 0, 0} << true;
    QTest::newRow("nothing drawn") << QVector<int>{0, 0, 0, 0} << false;
    QTest::newRow("a line") << QVector<int>{10, 20, 300, 400} << true;
}

void tst_DialogManage::cutLineReadiness()
{
    QFETCH(QVector<int>, line);
    QFETCH(bool, ready);
    DialogManage* dialogs = DialogManage::getInstance();
    QSignalSpy notified(dialogs, &DialogManage::bCutReady_Notify);
    dialogs->setCutLineCoordinate(line[0], line[1], line[2], line[3]);
    QCOMPARE(dialogs->getBCutReady(), ready);
    // One signal per write, also when the readiness stays false as in the row of zeros.
    QCOMPARE(notified.count(), 1);
}

void tst_DialogManage::applyPosts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("recorded");
    // A request is recorded as two parts with a bar between them. These tools fill the part before
    // the bar, while the cut tool fills the part after it.
    QTest::newRow("simplify") << "simplify 0.5" << "reduceFaces" << "0.5|" << true;
    QTest::newRow("refine") << "refine 0.2" << "selTrisTess" << "0.2|" << true;
    QTest::newRow("smooth") << "smooth 3" << "smoothFaces" << "3|" << true;
    // The three arguments are joined by commas and the flags become digits: 1.5, true, false gives
    // "1.5,1,0".
    QTest::newRow("extract") << "extract 1.5 true false" << "selTrisDigOut" << "1.5,1,0|" << true;
    // The 3 is dropped, so both parts of the request are empty.
    QTest::newRow("orientation ignores its index") << "orient 3" << "autoOrient" << "|" << true;
    // Detecting and completing go to the same operation and differ only in the request text.
    QTest::newRow("detect suspended areas") << "detect" << "detectSuspend" << "detect|" << true;
    QTest::newRow("complete supports") << "complete" << "detectSuspend" << "complete|" << true;
}

void tst_DialogManage::applyPosts()
{
    QFETCH(QString, action);
    QFETCH(QString, operation);
    QFETCH(QString, request);
    QFETCH(bool, recorded);
    DialogManage* dialogs = DialogManage::getInstance();
    // Only the direction of the cursor is compared below, because earlier rows have already moved
    // it.
    const int historyBefore = ToolsProxy::getInstance()->historyCursor();
    const QStringList words = action.split(' ');
    if (words[0] == "simplify")
        dialogs->applySimplifyMesh(words[1].toFloat());
    else if (words[0] == "refine")
        dialogs->applyRefineMesh(words[1].toFloat());
    else if (words[0] == "smooth")
        dialogs->applySmoothMesh(words[1].toFloat());
    else if (words[0] == "extract")
        dialogs->applyExtractMesh(words[1].toFloat(), words[2] == "true", words[3] == "true");
    else if (words[0] == "orient")
        dialogs->applyAutoOrientation(words[1].toInt());
    else if (words[0] == "detect")
        dialogs->applyDetectSuspend();
    else if (words[0] == "complete")
        dialogs->applyCompleteSupports();
    // Comparing the whole list shows that exactly one request came. An action word that no branch
    // above knows would leave it empty and fail here.
    QCOMPARE(op_(operation)->requests, QStringList{request});
    QCOMPARE(ToolsProxy::getInstance()->historyCursor() > historyBefore, recorded);
}

void tst_DialogManage::cutLineGoesOutWithItsPlane()
{
    DialogManage* dialogs = DialogManage::getInstance();
    QSignalSpy redraws(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    dialogs->setCutFace(2, 10.5f);
    QCOMPARE(redraws.count(), 1);
    dialogs->setCutLineCoordinate(10, 20, 300, 400);
    dialogs->applyCutLine();
    // Setting the line and applying it add a single redraw between them, after the one from
    // setCutFace.
    QCOMPARE(redraws.count(), 2);
    // The plane's axis 2 and position 10.5 come first, then the four line coordinates in the order
    // they were given.
    QCOMPARE(op_("cut")->requests, QStringList{"|2,10.5,10,20,300,400"});
}

void tst_DialogManage::drawnLineBecomesTheSymmetryLineOnlyInThatState()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // The line is given in screen coordinates and has to be carried over to the plate, which needs
    // a sized viewport and a matrix computed after the size is set.
    view->viewportWidth = 800;
    view->viewportHeight = 600;
    view->devicePixelRatio = 1.0f;
    view->updateViewMatrix(false);
    DialogManage* dialogs = DialogManage::getInstance();
    const int historyBefore = ToolsProxy::getInstance()->historyCursor();

    // The same line is drawn in both states, so the state alone decides whether a request goes
    // out.
    dialogs->setCurrentCutState("cut");
    dialogs->setCutLineCoordinate(100, 100, 700, 500);
    QVERIFY(op_("symmetrySupport")->requests.isEmpty());

    dialogs->setCurrentCutState("symmetricalSupport");
    QCOMPARE(dialogs->getCurrentCutState(), QString("symmetricalSupport"));
    // Writing the line is enough to post the request here; no apply call follows.
    dialogs->setCutLineCoordinate(100, 100, 700, 500);
    const QStringList requests = op_("symmetrySupport")->requests;
    QCOMPARE(requests.size(), 1);
    QVERIFY(requests[0].startsWith("byHand|"));
    // "byHand|" is seven characters long, so what is left is the four numbers.
    const QStringList numbers = requests[0].mid(7).split(',');
    QCOMPARE(numbers.size(), 4);
    bool ok = true;
    for (const QString& n : numbers) {
        const double v = n.toDouble(&ok);
        QVERIFY(ok && std::isfinite(v));
    }
    // Left to right on the screen is left to right on the plate here.
    QVERIFY(numbers[0].toDouble() < numbers[2].toDouble());
    // Unlike the apply calls, this request adds no step to the history.
    QCOMPARE(ToolsProxy::getInstance()->historyCursor(), historyBefore);
}

void tst_DialogManage::symmetryLineNeedsASizedView()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // With no width or height the screen line cannot be placed on the plate. The state is the one
    // that normally posts, so the missing size is what holds the request back.
    view->viewportWidth = 0;
    view->viewportHeight = 0;
    DialogManage* dialogs = DialogManage::getInstance();
    dialogs->setCurrentCutState("symmetricalSupport");
    dialogs->setCutLineCoordinate(100, 100, 700, 500);
    QVERIFY(op_("symmetrySupport")->requests.isEmpty());
}

void tst_DialogManage::collisionMarksOnlyTheChosenModels()
{
    Model* a = shellScene::addBox(QVector3D(10, 10, 10), 0, 0);
    // Each box is 10 wide, so a shift of 5 makes the first two overlap by 5, while the one at 60
    // is clear of both.
    Model* b = shellScene::addBox(QVector3D(10, 10, 10), 5, 0);
    Model* apart = shellScene::addBox(QVector3D(10, 10, 10), 60, 0);
    // Marked beforehand to show that a run also takes away marks that no longer hold.
    apart->_m_colliding = true;
    CollisionDetectModel* list = CollisionDetectModel::getInstance();
    // The list is filled from the scene, so this comes after the boxes are added and before any of
    // them is chosen.
    list->rebuildFromScene();
    list->setEnableAll(true);

    DialogManage::getInstance()->applyCollisionDetect();
    QVERIFY(a->_m_colliding);
    QVERIFY(b->_m_colliding);
    QVERIFY(!apart->_m_colliding);

    // Unchosen models keep their mark: only the chosen ones are judged.
    list->setEnable(1);
    // Both marks are set against what a joint run would give for one of them: had b been judged
    // with a, a would come out marked too.
    a->_m_colliding = false;
    b->_m_colliding = true;
    DialogManage::getInstance()->applyCollisionDetect();
    QVERIFY(!a->_m_colliding);
    QVERIFY(b->_m_colliding);
}

void tst_DialogManage::aboutTextLines()
{
    const QStringList lines = DialogManage::getInstance()->getAboutVexilProInfo().split('\n');
    // value() gives an empty string past the end, so a text that is too short fails the comparison
    // instead of reading outside the list.
    QCOMPARE(lines.value(0), QString("Version Number:VOLMIRAX V1.9.5"));
    QVERIFY(lines.value(1).startsWith("Device Id:"));
    QCOMPARE(lines.value(2), QString("Device Info:"));
    QVERIFY(lines.value(3).startsWith("          "));
    // The text ends with a line feed, so the last piece is empty and the memory line is the one
    // before it.
    QVERIFY(lines.value(lines.size() - 2).endsWith(" MB"));
    QVERIFY(lines.last().isEmpty());
}

// The island run, the view state and the render pass reach the flags
// through the port only.
void tst_DialogManage::lowerLayersSeeTheFacade()
{
    DialogManage* dialogs = DialogManage::getInstance();
    ToolDialogsPort* port = ToolDialogsPort::instance();
    QCOMPARE(port, static_cast<ToolDialogsPort*>(dialogs));
    QSignalSpy screenShot(dialogs, &DialogManage::dialogScreenShotVisible_Notify);
    // This flag is written through the port and read from the facade; the values below go the
    // other way. Together they show one shared state.
    port->setDialogScreenShotVisible(true);
    QVERIFY(dialogs->getDialogScreenShotVisible());
    QCOMPARE(screenShot.count(), 1);
    dialogs->setDialogCutVisible(true);
    dialogs->setCutFace(1, -2.5f);
    dialogs->setAddTagConvexFlag(false);
    dialogs->setDialogMultiProfileSliceVisible(true);
    QVERIFY(port->getDialogCutVisible());
    // The port hands the axis out as a float, so the expected value is one too.
    QCOMPARE(port->getCutFaceAxis(), 1.0f);
    QCOMPARE(port->getCutFaceValue(), -2.5f);
    QVERIFY(!port->getAddTagConvexFlag());
    QVERIFY(port->getDialogMultiProfileSliceVisible());
}

QTEST_MAIN(tst_DialogManage)
#include "tst_DialogManage.moc"

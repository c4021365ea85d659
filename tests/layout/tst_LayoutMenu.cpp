#include <QMutexLocker>
#include <QQuickItem>
#include <QRectF>
#include <QTest>

#include "app/DialogManage.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "settings/CurrentMachinePara.h"
#include "tools/ToolsProxy.h"

#include <vector>

// The layout menu as a user meets it in the running program: two models
// pushed onto each other are laid out apart from the menu, Undo puts them
// back, and the plane cut opened from the same menu cuts a model in two.
class TestLayoutMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void arrangingSeparatesOverlappingModels();
    void planeCutPanelCutsTheModel();
    void cleanupTestCase();

private:
    void chooseFromLayoutMenu_(const char* entry);
    std::vector<Model*> models_() const;

    ProgramUnderTest program;
};

namespace {
// A model's outline seen from above, in plate millimetres.
QRectF footprint(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    const QVector3D lo = model->_m_position + model->_m_boxMin, hi = model->_m_position + model->_m_boxMax;
    return QRectF(QPointF(lo.x(), lo.y()), QPointF(hi.x(), hi.y()));
}

void moveTo(Model* model, float x, float y)
{
    QMutexLocker lock(&model->_m_mutex);
    model->_m_position.setX(x);
    model->_m_position.setY(y);
}
} // namespace

void TestLayoutMenu::initTestCase()
{
    const QString path = QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl");
    QVERIFY(program.start({path}));
    QTRY_COMPARE_WITH_TIMEOUT(int(models_().size()), 1, 20000);
    QVERIFY(program.waitIdle());
    // A second copy, opened with the Open button.
    ProgramUnderTest::answerFileDialogWith(path);
    program.click(program.item("openButton"));
    QTRY_COMPARE_WITH_TIMEOUT(int(models_().size()), 2, 20000);
    // The program's own layout after the load places the newcomer beside
    // the first; only then is the plate at rest.
    const std::vector<Model*> models = models_();
    QTRY_VERIFY_WITH_TIMEOUT(!footprint(models[0]).intersects(footprint(models[1])), 20000);
    QVERIFY(program.waitIdle());
}

void TestLayoutMenu::cleanupTestCase()
{
    program.shutdown();
}

void TestLayoutMenu::chooseFromLayoutMenu_(const char* entry)
{
    program.chooseFromMenu("layoutMenuButton", entry, QStringLiteral("layout-menu.png"));
}

std::vector<Model*> TestLayoutMenu::models_() const
{
    std::vector<Model*> live;
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            live.push_back(model);
    return live;
}

void TestLayoutMenu::arrangingSeparatesOverlappingModels()
{
    const std::vector<Model*> models = models_();
    QCOMPARE(int(models.size()), 2);
    moveTo(models[0], 10, 10);
    moveTo(models[1], 12, 11);
    QVERIFY(footprint(models[0]).intersects(footprint(models[1])));

    chooseFromLayoutMenu_("layoutAlongX");
    QTRY_VERIFY_WITH_TIMEOUT(!footprint(models[0]).intersects(footprint(models[1])), 20000);
    QVERIFY(program.waitIdle());
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    const QRectF plate(-machine->machineWidth / 2, -machine->machineDepth / 2, machine->machineWidth,
                       machine->machineDepth);
    for (Model* model : models)
        QVERIFY(plate.contains(footprint(model)));
    program.shot(QStringLiteral("layout-arranged.png"));

    // Undo puts both back on each other.
    ToolsProxy::getInstance()->undoOperation();
    QTRY_VERIFY(footprint(models[0]).intersects(footprint(models[1])));
    QCOMPARE(models[0]->_m_position.x(), 10.0f);
}

// The panel opens on the z axis; a cut square to x through the model's
// middle shows that the axis buttons choose the plane.
void TestLayoutMenu::planeCutPanelCutsTheModel()
{
    const std::vector<Model*> before = models_();
    chooseFromLayoutMenu_("layoutPlaneCut");
    QTRY_VERIFY(DialogManage::getInstance()->getDialogCutVisible());
    program.click(program.item("cutAxisX"));
    program.typeInto(program.input("cutPosition"), QString::number(qRound(before[0]->_m_position.x())));
    program.click(program.item("cutApply"));
    QTRY_VERIFY_WITH_TIMEOUT(models_().size() > before.size(), 20000);
    QCOMPARE(DialogManage::getInstance()->getCutFaceAxis(), 0.0f);
    program.shot(QStringLiteral("layout-cut.png"));
}

QTEST_MAIN(TestLayoutMenu)
#include "tst_LayoutMenu.moc"

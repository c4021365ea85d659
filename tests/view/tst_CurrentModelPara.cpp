#include <QSignalSpy>
#include <QTest>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "view/CurrentModelPara.h"

class TestCurrentModelPara : public QObject
{
    Q_OBJECT
private slots:
    void refreshAnnouncesOpenPanelOnly();
    void modelLeavingSceneIsDropped();
};

void TestCurrentModelPara::refreshAnnouncesOpenPanelOnly()
{
    CurrentModelPara* panels = CurrentModelPara::getInstance();
    auto* model = new Model("a.stl");
    ModelSet::getInstance()->addModel(model);
    panels->scaleUiVisible = true;
    QSignalSpy sizeX(panels, &CurrentModelPara::sizeX_Notify);
    QSignalSpy x(panels, &CurrentModelPara::x_Notify);
    panels->updateCurrentModel(model);
    QCOMPARE(panels->shownModel(), model);
    QCOMPARE(sizeX.count(), 1);
    QCOMPARE(x.count(), 0);
    panels->scaleUiVisible = false;
    ModelSet::getInstance()->removeModel(model);
    delete model;
    panels->updateCurrentModel();
}

void TestCurrentModelPara::modelLeavingSceneIsDropped()
{
    CurrentModelPara* panels = CurrentModelPara::getInstance();
    auto* model = new Model("b.stl");
    ModelSet::getInstance()->addModel(model);
    panels->updateCurrentModel(model);
    model->markDeleted();
    panels->updateCurrentModel();
    QVERIFY(!panels->shownModel());
    ModelSet::getInstance()->removeModel(model);
    delete model;
}

QTEST_GUILESS_MAIN(TestCurrentModelPara)
#include "tst_CurrentModelPara.moc"

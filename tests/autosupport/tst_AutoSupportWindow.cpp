#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/BinaryStl.h"
#include "common/ProgramUnderTest.h"
#include "common/SceneModels.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "support/OverhangModels.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "view/WindowOpPara.h"

// "Auto support" as a user meets it: a T-shaped model opened in the
// program, the command chosen from the Supports menu, supports under the
// overhang once the run is done.
class TestAutoSupportWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuCommandSupportsTheModel();
    void cleanupTestCase();

private:
    int supportCount_() const;

    ProgramUnderTest program{ProgramUnderTest::kShownSoon | ProgramUnderTest::Opaque};
    Model* model = nullptr;
};

void TestAutoSupportWindow::initTestCase()
{
    const QString path = program.homePath(QStringLiteral("t-shape.stl"));
    QVERIFY(writeBinaryStl(path, OverhangModels::tShape()));
    QVERIFY(program.start({path}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    model = ModelSet::getInstance()->models().front();
}

void TestAutoSupportWindow::cleanupTestCase()
{
    program.shutdown();
}

int TestAutoSupportWindow::supportCount_() const
{
    return scenemodels::supportPartCount(model, false);
}

void TestAutoSupportWindow::menuCommandSupportsTheModel()
{
    QCOMPARE(supportCount_(), 0);
    program.chooseFromMenu("supportsMenu", "autoSupportItem");
    QTRY_VERIFY(WindowOpPara::getInstance()->isSupportMode);
    QTRY_VERIFY(supportCount_() > 0);
    QVERIFY(program.waitIdle());
    // Tips touch the bar's underside, 10 above the plate, on both sides of
    // the stem.
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(model->_m_id);
    bool left = false, right = false;
    {
        QMutexLocker lock(&group->mutex);
        const float stemHalf = 1.0f;
        for (const SupportPart* part : group->parts) {
            if (part->type != TopTip)
                continue;
            left = left || part->start.x() < -stemHalf;
            right = right || part->start.x() > stemHalf;
        }
    }
    QVERIFY(left && right);
    // The support-mode panel counts them too.
    QTRY_VERIFY(!program.item("supportCountLabel")->property("text").toString().startsWith(QLatin1String("0 ")));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("auto-support.png"));
}

QTEST_MAIN(TestAutoSupportWindow)
#include "tst_AutoSupportWindow.moc"

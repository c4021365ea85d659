#include <QMutexLocker>
#include <QTest>

#include "common/PlateOfCubes.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "scene/LoadedFileListModel.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"

// Supports of models the user took off the plate go with them: a model
// opened afterwards takes a freed model id, and a support group left behind
// under that id would be drawn, saved and sliced as its own.
class TestSupportsOfClearedPlateWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void nextModelHasNoOldSupports_data();
    void nextModelHasNoOldSupports();

private:
    ProgramUnderTest program;
    QString cube;
};

namespace {
const int kSupportedCubes = 2;

int supportPartsOf(int modelId)
{
    SupportGroup* group = SupportSetPort::instance()->findSupportGroup(modelId);
    if (!group)
        return 0;
    QMutexLocker lock(&group->mutex);
    return group->parts.size();
}
} // namespace

void TestSupportsOfClearedPlateWindow::initTestCase()
{
    PlateOfCubes::start(program, cube);
}

void TestSupportsOfClearedPlateWindow::cleanupTestCase()
{
    program.shutdown();
}

void TestSupportsOfClearedPlateWindow::nextModelHasNoOldSupports_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Clear plate") << "clear";
    QTest::newRow("New project") << "new";
    QTest::newRow("Ctrl+A, Delete key") << "Ctrl+A,Delete";
}

void TestSupportsOfClearedPlateWindow::nextModelHasNoOldSupports()
{
    QFETCH(QString, action);
    QVERIFY(program.backOnPlate());
    PlateOfCubes::fill(program, cube, kSupportedCubes);
    if (QTest::currentTestFailed())
        return;
    QList<int> ids;
    for (Model* model : ModelSet::getInstance()->models()) {
        ids << model->_m_id;
        const QVector3D top = model->_m_position + QVector3D(0, 0, 1);
        SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
        QMutexLocker lock(&group->mutex);
        group->parts.append(new SupportPart(Pillar, top, top - QVector3D(0, 0, 1), 0.4f, 0.4f));
    }

    if (action == QLatin1String("new"))
        LoadedFileListModel::getInstance()->resetProject(); // "Don't save" of New project
    else
        PlateOfCubes::act(program, action);
    QTRY_COMPARE_WITH_TIMEOUT(ProgramUnderTest::liveModels(), 0, kWindowWaitMs);
    // The frame that frees the models takes their groups.
    QTRY_VERIFY_WITH_TIMEOUT(program.frames(1) && ModelSet::getInstance()->count() == 0, kWindowWaitMs);
    for (int id : qAsConst(ids))
        QCOMPARE(supportPartsOf(id), 0);

    PlateOfCubes::fill(program, cube, kSupportedCubes);
    if (QTest::currentTestFailed())
        return;
    for (Model* model : ModelSet::getInstance()->models())
        QCOMPARE(supportPartsOf(model->_m_id), 0);
}

QTEST_MAIN(TestSupportsOfClearedPlateWindow)
#include "tst_SupportsOfClearedPlateWindow.moc"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>
#include <vector>

#include "common/ProgramUnderTest.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"
#include "settings/MachineListModel.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"

// The user's common road with a project: a plate of a scan twice over,
// each moved where the user wants it and one turned but not yet baked,
// saved, then opened again with File ▸ Open project over it (not merged),
// on the same printer or after another printer was made current. Every
// corner of every model is back where it stood on the plate, and undo and
// redo after the open leave the opened plate as it is: the steps they
// would take belong to the models the project replaced.
class TestProjectReopenWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void reopenedPlateStandsAsSaved_data();
    void reopenedPlateStandsAsSaved();

private:
    void placeModel_(int row, const QString& where, const QString& zTurn);
    QStringList sliceOfPlate_();

    ProgramUnderTest program;
    int round_ = 0;
};

namespace reopen {

const char* const kScan = "/usr/share/assimp/models/STL/Wuson.stl";
const char* const kSameScanAsObj = "/usr/share/assimp/models/OBJ/WusonOBJ.obj";
const float kTolerance = 1e-4f;

struct SeenModel
{
    QString name;
    ScannedMeshes::TriangleList corners;
};

// Every live model's corners on the plate, in an order that does not
// depend on the scene's: by name, then by where the first corner stands.
std::vector<SeenModel> plate()
{
    std::vector<SeenModel> seen;
    for (Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        QMatrix4x4 m;
        model->getModelMatrix(m);
        SeenModel s{QFileInfo(model->_m_name).fileName(), ScannedMeshes::trianglesOf(model->_m_mesh)};
        for (QVector3D& v : s.corners)
            v = m.map(v);
        seen.push_back(std::move(s));
    }
    std::sort(seen.begin(), seen.end(), [](const SeenModel& a, const SeenModel& b) {
        const float ax = a.corners.empty() ? 0.0f : a.corners.front().x();
        const float bx = b.corners.empty() ? 0.0f : b.corners.front().x();
        return a.name != b.name ? a.name < b.name : ax < bx;
    });
    return seen;
}

// The first difference between two plates, or an empty text.
QString firstDifference(const std::vector<SeenModel>& saved, const std::vector<SeenModel>& now)
{
    if (saved.size() != now.size())
        return QStringLiteral("%1 models saved, %2 on the plate").arg(saved.size()).arg(now.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i].name != now[i].name || saved[i].corners.size() != now[i].corners.size())
            return QStringLiteral("model %1: %2 (%3 corners) saved, %4 (%5 corners) now")
                .arg(i)
                .arg(saved[i].name)
                .arg(saved[i].corners.size())
                .arg(now[i].name)
                .arg(now[i].corners.size());
        for (size_t k = 0; k < saved[i].corners.size(); ++k) {
            const QVector3D a = saved[i].corners[k], b = now[i].corners[k];
            if ((a - b).length() > kTolerance)
                return QStringLiteral("%1, corner %2: saved at (%3, %4, %5), now at (%6, %7, %8)")
                    .arg(saved[i].name)
                    .arg(k)
                    .arg(a.x())
                    .arg(a.y())
                    .arg(a.z())
                    .arg(b.x())
                    .arg(b.y())
                    .arg(b.z());
        }
    }
    return QString();
}

} // namespace reopen


void TestProjectReopenWindow::initTestCase()
{
    if (!QFile::exists(QString::fromLatin1(reopen::kScan)) || !QFile::exists(QString::fromLatin1(reopen::kSameScanAsObj)))
        QSKIP("the assimp test models are not installed");
    // The sample and the scan twice, as STL and as OBJ.
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"), QString::fromLatin1(reopen::kScan),
                           QString::fromLatin1(reopen::kSameScanAsObj)}));
    QVERIFY(program.waitForModels(3));
    QVERIFY(program.waitProgressGone());
}

void TestProjectReopenWindow::cleanupTestCase()
{
    program.shutdown();
}

// The row's model made current, moved to where and turned about z, as the
// model panels do it.
void TestProjectReopenWindow::placeModel_(int row, const QString& where, const QString& zTurn)
{
    LoadedFileListModel::getInstance()->setCurrentIndex(row);
    ToolsProxy* tools = ToolsProxy::getInstance();
    tools->doOperation(QStringLiteral("transform"), QStringLiteral("xyz"), where, true);
    if (!zTurn.isEmpty())
        tools->doOperation(QStringLiteral("rotate"), QStringLiteral("zrotate"), zTurn, true);
    QVERIFY(program.waitIdle());
}

// The plate sliced, as a fingerprint of every tenth layer's image at the
// printer's resolution; back on the plate after.
QStringList TestProjectReopenWindow::sliceOfPlate_()
{
    QStringList layers;
    program.slice(kPatientWaitMs);
    if (QTest::currentTestFailed())
        return layers;
    SlicerJob* job = SlicerJob::getInstance();
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    std::vector<int16_t> pixels;
    for (int i = 0; i < job->layerCount(); i += 10) {
        if (job->getLayerImage(i, pixels, machine->resolutionX, machine->resolutionY, SlicerJob::composeEverything,
                               true)
            != 0)
            return {QStringLiteral("layer %1 not composed").arg(i)};
        layers << QString::fromLatin1(
            QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(pixels.data()),
                                                             int(pixels.size() * sizeof(int16_t))),
                                     QCryptographicHash::Sha1)
                .toHex());
    }
    if (!program.backOnPlate())
        return {QStringLiteral("not back on the plate")};
    return layers;
}

void TestProjectReopenWindow::reopenedPlateStandsAsSaved_data()
{
    QTest::addColumn<QString>("printerBeforeOpening"); // empty: the same printer
    QTest::newRow("same printer") << "";
    QTest::newRow("another printer made current") << "ELEGOO SATURN 2";
}

void TestProjectReopenWindow::reopenedPlateStandsAsSaved()
{
    QFETCH(QString, printerBeforeOpening);
    ++round_;
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 3);
    placeModel_(0, QStringLiteral("-30,%1,0").arg(10 + round_), QString());
    placeModel_(1, QStringLiteral("25,-%1,0").arg(15 + round_), QStringLiteral("35"));
    placeModel_(2, QStringLiteral("5,%1,0").arg(30 - round_), QString());
    QVERIFY(!QTest::currentTestFailed());
    const std::vector<reopen::SeenModel> saved = reopen::plate();
    // Layers are compared on the printer they were sliced for.
    const QStringList slicedBefore = printerBeforeOpening.isEmpty() ? sliceOfPlate_() : QStringList();
    QVERIFY(!QTest::currentTestFailed());

    const QString path = program.homePath(QStringLiteral("reopen %1 ä.volmirax").arg(round_));
    ProgramUnderTest::answerFileDialogWith(path);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("saveProjectItem"));
    QTRY_VERIFY(QFileInfo(path).size() > 0);
    QVERIFY(program.waitProgressGone());
    QTRY_VERIFY(!ToolsProxy::getInstance()->isProjectModified());
    const QString firstLook = reopen::firstDifference(saved, reopen::plate());
    QVERIFY2(firstLook.isEmpty(), qPrintable(QStringLiteral("saving moved the plate: ") + firstLook));

    if (!printerBeforeOpening.isEmpty()) {
        MachineListModel::getInstance()->addNewMachine(printerBeforeOpening, printerBeforeOpening);
        QTRY_COMPARE(CurrentMachinePara::getInstance()->machineType, printerBeforeOpening);
        QVERIFY(program.waitIdle());
    }

    ProgramUnderTest::answerFileDialogWith(path);
    program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("openProjectItem"));
    const QString merge = QStringLiteral("Merge The Imported File With The Current Project File?");
    QTRY_VERIFY(MyMessageDialog::getInstance()->getVisible());
    QCOMPARE(MyMessageDialog::getInstance()->getMessage(), merge);
    program.answerMessageBox(merge, QStringLiteral("messageNo"));
    QVERIFY(program.waitForModels(3));
    QVERIFY(program.waitProgressGone());
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 3);
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("project-reopened-%1.png").arg(round_));
    const QString opened = reopen::firstDifference(saved, reopen::plate());
    QVERIFY2(opened.isEmpty(), qPrintable(QStringLiteral("opened: ") + opened));
    QVERIFY2(!MyMessageDialog::getInstance()->getVisible(), qPrintable(MyMessageDialog::getInstance()->getMessage()));
    if (!slicedBefore.isEmpty()) {
        QVERIFY(slicedBefore.size() > 3);
        QCOMPARE(sliceOfPlate_(), slicedBefore);
    }

    ToolsProxy::getInstance()->undoOperation();
    QVERIFY(program.waitIdle());
    const QString undone = reopen::firstDifference(saved, reopen::plate());
    QVERIFY2(undone.isEmpty(), qPrintable(QStringLiteral("after undo: ") + undone));
    ToolsProxy::getInstance()->redoOperation();
    QVERIFY(program.waitIdle());
    const QString redone = reopen::firstDifference(saved, reopen::plate());
    QVERIFY2(redone.isEmpty(), qPrintable(QStringLiteral("after redo: ") + redone));
}

QTEST_MAIN(TestProjectReopenWindow)
#include "tst_ProjectReopenWindow.moc"

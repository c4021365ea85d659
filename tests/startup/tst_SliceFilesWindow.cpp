#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <cmath>

#include "common/JobRunHold.h"
#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "io/MyFileDialog.h"
#include "platform/FileManagerReveal.h"
#include "scene/LoadedFileListModel.h"
#include "scene/QmlSignalProxy.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/SlicerJob.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// From an empty plate to slice files and back, as a user goes: Slice waits
// for a model, the status bar's cost is the print summary's, the typed name
// of an export is kept, an existing file is replaced only after a yes, the
// link of the written file shows it in the file manager, and an opened
// slice file shows its layers.
class TestSliceFilesWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void sliceWaitsForAModel();
    void stoppedSliceRunsAgain();
    void statusBarCostIsTheSummarys();
    void typedSuffixOfAnOfferedFormatWins();
    void existingFileIsReplacedOnlyAfterAYes();
    void typedFolderThatIsNotThere_data();
    void typedFolderThatIsNotThere();
    void pathLinkShowsTheWrittenFile();
    void layerCounterAndHeightShowWhole();
    void openedSliceFileShowsItsLayers();

private:
    void exportAs_(const QString& path, const QString& filter);
    void answerReplaceQuestion_(const QString& path, const QString& button);

    ProgramUnderTest program;
    QString exported;
};

namespace {

double numberIn(const QString& text)
{
    static const QRegularExpression n(QStringLiteral("-?[0-9]+(\\.[0-9]+)?(e-?[0-9]+)?"));
    return n.match(text).captured(0).toDouble();
}

QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

qint64 sceneTriangles()
{
    qint64 total = 0;
    for (const Model* m : ModelSet::getInstance()->models())
        if (!m->_m_deleted)
            total += qint64(m->_m_mesh.triangleCount());
    return total;
}

} // namespace

void TestSliceFilesWindow::initTestCase()
{
    QVERIFY(program.start());
    QVERIFY(program.frames(3));
}

void TestSliceFilesWindow::cleanupTestCase()
{
    FileManagerReveal::standIn = nullptr;
    program.shutdown();
}

void TestSliceFilesWindow::exportAs_(const QString& path, const QString& filter)
{
    ProgramUnderTest::answerFileDialogWith(path, filter);
    // The last export's progress mask takes clicks until its end has reached
    // the window.
    QVERIFY(program.waitProgressGone());
    program.click(program.item("exportButton"));
}

void TestSliceFilesWindow::answerReplaceQuestion_(const QString& path, const QString& button)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible() && box->getMessage().contains(QStringLiteral("already exists")));
    QVERIFY2(box->getMessage().contains(QFileInfo(path).fileName()), qPrintable(box->getMessage()));
    auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow);
    QVERIFY(QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
    program.shot(QStringLiteral("replace-question.png"), boxWindow);
    program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), button));
    QTRY_VERIFY(!box->getVisible());
}

void TestSliceFilesWindow::sliceWaitsForAModel()
{
    QQuickItem* slice = program.item("sliceButton");
    QVERIFY(slice);
    QVERIFY(!slice->isEnabled());
    ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
    QTRY_VERIFY(slice->isEnabled());
}

// A slice stopped with the progress box's Stop leaves the plate, and the
// next Slice runs to its layers.
void TestSliceFilesWindow::stoppedSliceRunsAgain()
{
    {
        JobRunHold hold(QStringLiteral("slicerJob"));
        QQuickItem* stop = hold.startUntilStopShows(program, program.item("sliceButton"));
        QVERIFY2(stop, "the slice was not held with its Stop showing");
        QVERIFY2(hold.stopWith(program, stop), "the slice did not end stopped");
    }
    QVERIFY(program.waitProgressGone());
    QCOMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
    QVERIFY(!SlicerJob::getInstance()->sliceDataValid);
    program.slice();
    QVERIFY(program.waitIdle());
    QVERIFY(SlicerJob::getInstance()->layerCount() > 0);
    program.click(program.item("backButton"));
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
}

// Both figures come from the same resin price: a litre of it costs 120.
void TestSliceFilesWindow::statusBarCostIsTheSummarys()
{
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    machine->resinPrice = 120;
    machine->volumeOrMass = true;
    QmlSignalProxy::getInstance()->qmlStatusBarAllChange();
    QVERIFY(program.waitIdle());
    QQuickItem* cost = program.item("modelCost");
    QVERIFY(cost);
    QTRY_VERIFY(numberIn(textOf(cost)) > 0);
    const double barCost = numberIn(textOf(cost));
    program.slice();
    QQuickItem* summary = program.item("summaryPrice");
    QVERIFY(summary);
    QTRY_VERIFY(!textOf(summary).isEmpty());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("cost-summary.png"));
    const double summaryCost = numberIn(textOf(summary));
    // The slices hold the volume to a few pixels.
    QVERIFY2(std::fabs(barCost - summaryCost) <= 0.05 * summaryCost + 0.01,
             qPrintable(QStringLiteral("status bar %1, summary %2").arg(barCost).arg(summaryCost)));
}

// The remembered filter is the zip one; the typed ".vxr" is another
// offered format and is written as typed.
void TestSliceFilesWindow::typedSuffixOfAnOfferedFormatWins()
{
    MyFileDialog::Request request;
    QVERIFY(MyFileDialog::getInstance()->requestForKind(QStringLiteral("save_slicer"), &request));
    QVERIFY2(request.filter.contains(QStringLiteral("(*.zip)")), qPrintable(request.filter));
    // Another format the printer takes.
    const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([a-z0-9]+)\\)"));
    QString other;
    for (QRegularExpressionMatchIterator it = pattern.globalMatch(request.filter); it.hasNext() && other.isEmpty();) {
        const QString suffix = it.next().captured(1);
        if (suffix != QLatin1String("zip"))
            other = suffix;
    }
    if (other.isEmpty())
        QSKIP("the printer takes only zip files");
    exported = program.homePath("typed." + other);
    exportAs_(exported, QStringLiteral("Zip image(*.zip)"));
    QTRY_VERIFY(QFile::exists(exported));
    QVERIFY(program.waitIdle(kPatientWaitMs));
    QVERIFY(!QFile::exists(program.homePath("typed.zip")));
}

void TestSliceFilesWindow::existingFileIsReplacedOnlyAfterAYes()
{
    const QString path = program.homePath("again.zip");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    exportAs_(path, QStringLiteral("Zip image(*.zip)"));
    answerReplaceQuestion_(path, "messageNo");
    QVERIFY(program.waitIdle());
    QCOMPARE(QFileInfo(path).size(), qint64(4));

    exportAs_(path, QStringLiteral("Zip image(*.zip)"));
    answerReplaceQuestion_(path, "messageYes");
    QTRY_VERIFY(QFileInfo(path).size() > 4);
    QVERIFY(program.waitIdle(kPatientWaitMs));
}

void TestSliceFilesWindow::typedFolderThatIsNotThere_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("fileInItsPlace");
    QTest::newRow("a folder that is not there") << "gone" << false;
    QTest::newRow("a folder deep down that is not there") << "gone-too/deeper" << false;
    QTest::newRow("a file where the folder would be") << "taken" << true;
}

// The typed name lies in a folder that is not there: the archive makes its
// folder and is written there, and where a file stands in the folder's
// place the box says the file could not be saved, that file is kept, and the
// slice is still there to be written elsewhere.
void TestSliceFilesWindow::typedFolderThatIsNotThere()
{
    QFETCH(QString, folder);
    QFETCH(bool, fileInItsPlace);
    const QString folderPath = program.homePath(folder);
    if (fileInItsPlace) {
        QFile file(folderPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    const QString path = folderPath + QStringLiteral("/plate.zip");
    exportAs_(path, QStringLiteral("Zip image(*.zip)"));
    MyMessageDialog* box = MyMessageDialog::getInstance();
    if (fileInItsPlace) {
        QTRY_VERIFY(box->getVisible());
        const QString message = box->getMessage();
        QVERIFY2(message.contains(QStringLiteral("could not be saved")) && message.contains(QStringLiteral("plate.zip")),
                 qPrintable(message));
        program.answerMessageBox(message, QStringLiteral("messageYes"));
    } else {
        QTRY_VERIFY(QFileInfo(path).size() > 0);
    }
    QVERIFY(program.waitProgressGone(kPatientWaitMs));
    QVERIFY2(!box->getVisible(), qPrintable(box->getMessage()));
    QCOMPARE(QFileInfo(folderPath).isFile(), fileInItsPlace);
    QCOMPARE(QFileInfo(path).isFile(), !fileInItsPlace);
    // Told as written only when it was.
    QCOMPARE(WindowOpPara::getInstance()->progressText.contains(QStringLiteral("Write successfully")), !fileInItsPlace);
    QVERIFY(SlicerJob::getInstance()->sliceDataValid);
    QCOMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("preview"));
    if (fileInItsPlace)
        QVERIFY(QFile::remove(folderPath));
}

// The "open the folder" link of a written file shows that file.
void TestSliceFilesWindow::pathLinkShowsTheWrittenFile()
{
    QStringList revealed;
    FileManagerReveal::standIn = [&revealed](const QString& path) {
        revealed << path;
        return true;
    };
    const QString path = program.homePath("linked.zip");
    exportAs_(path, QStringLiteral("Zip image(*.zip)"));
    QVERIFY(program.waitIdle(kPatientWaitMs));
    QQuickItem* text = program.item("progressText");
    QVERIFY(text);
    QTRY_VERIFY(textOf(text).contains(QStringLiteral("<a href")));
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("written-link.png"));
    // Where the link lies in the label.
    QPointF at;
    for (qreal x = 0; x < text->width() && at.isNull(); x += 2) {
        QString link;
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                  Q_ARG(qreal, text->height() / 2));
        if (!link.isEmpty())
            at = QPointF(x + 3, text->height() / 2);
    }
    QVERIFY(!at.isNull());
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, text->mapToScene(at).toPoint());
    QTRY_COMPARE(revealed, QStringList{QFileInfo(path).absoluteFilePath()});
    FileManagerReveal::standIn = nullptr;
}

void TestSliceFilesWindow::layerCounterAndHeightShowWhole()
{
    QQuickItem* counter = program.item("layerCounter");
    QQuickItem* height = program.item("layerHeightText");
    QVERIFY(counter && height);
    QTRY_VERIFY(counter->isVisible());
    const int layers = SlicerJob::getInstance()->layerCount();
    QCOMPARE(textOf(counter), QStringLiteral("%1 / %1").arg(layers));
    const double layerHeight = CurrentMachinePara::getInstance()->layerHeight;
    QVERIFY2(std::fabs(numberIn(textOf(height)) - layers * layerHeight) < 0.002, qPrintable(textOf(height)));
    QVERIFY(textOf(height).endsWith(QStringLiteral(" mm")));
    for (QQuickItem* label : {counter, height}) {
        QVERIFY(!label->property("truncated").toBool());
        QVERIFY(label->width() + 0.5 >= label->property("contentWidth").toDouble());
    }
}

// Opening a slice file shows its layers in the preview; the plate keeps no
// model made of its pixels.
void TestSliceFilesWindow::openedSliceFileShowsItsLayers()
{
    QVERIFY(!exported.isEmpty());
    const int layers = SlicerJob::getInstance()->layerCount();
    program.click(program.item("backButton"));
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
    const qint64 trianglesBefore = sceneTriangles();

    ProgramUnderTest::answerFileDialogWith(exported);
    program.click(program.item("openButton"));
    // Opening builds the 3D preview from every layer, which under a
    // sanitizer on a loaded machine takes minutes.
    QTRY_VERIFY(WindowOpPara::getInstance()->uiMode == QLatin1String("preview"));
    QVERIFY(program.waitIdle(kPatientWaitMs));
    QTRY_COMPARE(QmlSignalProxy::getInstance()->getModelTotalLayer(), layers);
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("opened-slice-file.png"));

    program.click(program.item("backButton"));
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QStringLiteral("model"));
    QVERIFY(program.frames(3));
    program.shot(QStringLiteral("after-slice-file.png"));
    QVERIFY2(sceneTriangles() <= trianglesBefore,
             qPrintable(QStringLiteral("%1 triangles, %2 before").arg(sceneTriangles()).arg(trianglesBefore)));
    QTRY_COMPARE(LoadedFileListModel::getInstance()->rowCount(), 1);
    for (const Model* m : ModelSet::getInstance()->models())
        if (!m->_m_deleted)
            QVERIFY2(!m->_m_name.endsWith(QFileInfo(exported).fileName()), qPrintable(m->_m_name));
}

QTEST_MAIN(TestSliceFilesWindow)
#include "tst_SliceFilesWindow.moc"

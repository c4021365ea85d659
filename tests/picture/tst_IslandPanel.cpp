#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVector3D>

#include <quazip.h>
#include <quazipfile.h>

#include "app/IslandInfoListModel.h"
#include "common/BinaryStl.h"
#include "common/LitPixels.h"
#include "common/ProgramUnderTest.h"
#include "common/QueuedJobEnds.h"
#include "jobs/JobSequence.h"
#include "picture/PixelProcessSave.h"
#include "picture/PreviewPaiter.h"
#include "slicer/LonelyIsland.h"
#include "slicer/LonelyIslandTools.h"
#include "slicer/SlicerJob.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"


// Islands as a user meets them in the slice preview: a model with a part
// floating beside it is sliced, the island panel lists the floating part's
// first layer, and deleting it takes exactly its pixels out of the saved file.
class TestIslandPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void findingListsTheFloatingPart();
    void clickingAnIslandShowsItsLayer();
    void dockBarExportIsTheWholeFile();
    void deletingAsksFirst_data();
    void deletingAsksFirst();
    void deletingRemovesExactlyItsPixelsFromTheSavedFile();
    void detectingAgainFindsTheNextLayerUp();

private:
    bool exportTo_(const QString& path);
    bool detectThrough_(const QString& buttonName);
    QImage savedLayer_(const QString& archive, int layer);

    ProgramUnderTest program{ProgramUnderTest::Visible};
    PreviewPaiter* painter = nullptr;
    QString islandName;  // as the tree shows it
    int islandLayer = -1; // counted from 0
    QVector<QPoint> islandPoints;
};

namespace {
void appendBox(QVector<QVector3D>& triangles, QVector3D lo, QVector3D hi)
{
    const QVector3D c[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {hi.x(), hi.y(), lo.z()},
                            {lo.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                            {hi.x(), hi.y(), hi.z()}, {lo.x(), hi.y(), hi.z()}};
    static const int faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                     {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& f : faces)
        for (int v : f)
            triangles.append(c[v]);
}

} // namespace

void TestIslandPanel::initTestCase()
{
    QVERIFY(program.home().isValid());
    // A block on the plate and, beside it, a small one held by nothing.
    QVector<QVector3D> triangles;
    appendBox(triangles, {0, 0, 0}, {10, 10, 6});
    appendBox(triangles, {14, 3, 3}, {18, 7, 5});
    const QString modelPath = program.homePath(QStringLiteral("floating.stl"));
    QVERIFY(writeBinaryStl(modelPath, std::vector<QVector3D>(triangles.begin(), triangles.end())));

    QVERIFY(program.startAndSlice({modelPath}));
    painter = qobject_cast<PreviewPaiter*>(program.item("layerPreview"));
    QVERIFY(painter);
}

// Exports the previewed print through the dock bar, as a user does.
bool TestIslandPanel::exportTo_(const QString& path)
{
    ProgramUnderTest::answerFileDialogWith(path);
    QQuickItem* button = program.item(QStringLiteral("exportButton"));
    if (!button || !button->isVisible())
        return false;
    const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
    QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // Done when the file is there (each export names a new one) and the progress (and the input mask over
    // the window) is gone.
    return QTest::qWaitFor([&] { return QFile::exists(path); }, kPatientWaitMs) && program.waitProgressGone();
}

// Clicks the button and waits for the detection it starts to end: for the
// run itself, not for a quiet moment that may come before it has begun.
bool TestIslandPanel::detectThrough_(const QString& buttonName)
{
    QueuedJobEnds finished(LonelyIsland::getInstance());
    program.click(program.item(buttonName));
    return finished.wait(kPatientWaitMs) &&
           QTest::qWaitFor([] { return !LonelyIsland::getInstance()->getIsRuning(); }, kPatientWaitMs) &&
           program.waitProgressGone();
}

QImage TestIslandPanel::savedLayer_(const QString& archive, int layer)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        return QImage();
    // Layer files are numbered from 1, possibly zero-padded.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        bool isNumber = false;
        const int n = QFileInfo(name).completeBaseName().toInt(&isNumber);
        if (!isNumber || n != layer + 1 || !name.endsWith(QLatin1String(".png")))
            continue;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return QImage();
        return QImage::fromData(entry.readAll()).convertToFormat(QImage::Format_Grayscale8);
    }
    return QImage();
}

void TestIslandPanel::findingListsTheFloatingPart()
{
    QVERIFY(!program.item(QStringLiteral("islandPanel"))->isVisible());
    QVERIFY(detectThrough_(QStringLiteral("detectIslands")));
    QTRY_VERIFY(program.item(QStringLiteral("islandPanel"))->isVisible());
    SpecificIslandInfoListModel* tree = SpecificIslandInfoListModel::getInstance();
    // The floating block's lowest layer is the one island; every layer above
    // it rests on the one below.
    QTRY_COMPARE(tree->rowCount(), 1);
    QCOMPARE(tree->islandList.size(), 1);
    const IslandInfo island = tree->islandList.first();
    islandName = island.layer + island.label;
    islandLayer = island.layer.toInt() - 1;
    QCOMPARE(LonelyIsland::getInstance()->islandLayers(), QList<int>{islandLayer});
    const float islandHeight = SlicerJob::getInstance()->layerIndexToHeight(islandLayer);
    QVERIFY2(islandHeight > 2.9f && islandHeight < 3.3f, qPrintable(QString::number(islandHeight)));
    LonelyIsland::getInstance()->getLayerIslandPoints(islandLayer, islandPoints);
    QVERIFY(!islandPoints.isEmpty() && islandPoints.size() <= island.size.width() * island.size.height());
    QTRY_VERIFY(program.item(QStringLiteral("islandRow_") + islandName));
    QCOMPARE(program.item(QStringLiteral("islandStatus"))->property("text").toString(),
             QStringLiteral("1 layer with islands"));
    program.shot(QStringLiteral("island-panel.png"));
}

void TestIslandPanel::clickingAnIslandShowsItsLayer()
{
    const double wholeLayer = painter->getViewScale();
    program.click(program.item(QStringLiteral("islandRow_") + islandName));
    QTRY_COMPARE(LonelyIslandTools::getInstance()->modelCurrentLayer, islandLayer);
    QTRY_VERIFY(painter->getViewScale() < wholeLayer); // zoomed onto the island
    QQuickItem* slider = program.item(QStringLiteral("layerSlider"));
    QVERIFY(slider);
    QTRY_COMPARE(slider->property("value").toInt(), islandLayer + 1);
    // Marked in red on the layer shown.
    program.click(program.item(QStringLiteral("islandShowOverlay")));
    QTRY_VERIFY(LonelyIslandTools::getInstance()->isShowLonelyIsland);
    const auto redPixels = [this] {
        const QImage shot = program.shot(QStringLiteral("island-zoomed.png"));
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return n;
    };
    QTRY_VERIFY(redPixels() > 1000);
}

// A layer range asked for earlier by Ctrl+E does not carry over to the dock
// bar's export, which is always of the whole file.
void TestIslandPanel::dockBarExportIsTheWholeFile()
{
    painter->subPictureExportEnabled = true;
    QVERIFY(exportTo_(program.homePath(QStringLiteral("whole.zip"))));
    QVERIFY(!painter->subPictureExportEnabled);
}

void TestIslandPanel::deletingAsksFirst_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("wholePrint");
    QTest::newRow("this layer") << "deleteLayerIslands" << "Delete (layer)" << false;
    QTest::newRow("every layer") << "deleteAllIslands" << "Delete (all)" << true;
}

// Erased pixels cannot come back: each delete button says what it deletes
// and asks first; No keeps every island.
void TestIslandPanel::deletingAsksFirst()
{
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(bool, wholePrint);
    QQuickItem* deleteButton = program.item(button);
    QVERIFY(deleteButton);
    QCOMPARE(deleteButton->property("text").toString(), label);
    QTRY_COMPARE(LonelyIslandTools::getInstance()->modelCurrentLayer, islandLayer);
    program.click(deleteButton);
    const QString question = wholePrint
                                 ? QStringLiteral("Delete the islands of every layer? This cannot be undone.")
                                 : QStringLiteral("Delete the islands of layer %1? This cannot be undone.")
                                       .arg(islandLayer + 1);
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY(box->getVisible() && box->getMessage() == question);
    program.shot(QStringLiteral("island-delete-question-%1.png").arg(wholePrint ? "all" : "layer"));
    program.answerMessageBox(question, "messageNo");
    QVERIFY(program.frames(2));
    QCOMPARE(SpecificIslandInfoListModel::getInstance()->rowCount(), 1);
    QVERIFY(PixelProcessSave::getInstance()->hasIslandLayer(islandLayer));
    QCOMPARE(LonelyIsland::getInstance()->islandLayers(), QList<int>{islandLayer});
}

void TestIslandPanel::deletingRemovesExactlyItsPixelsFromTheSavedFile()
{
    const QString before = program.homePath(QStringLiteral("before.zip"));
    const QString after = program.homePath(QStringLiteral("after.zip"));
    QVERIFY(exportTo_(before));

    program.click(program.item(QStringLiteral("deleteLayerIslands")));
    program.answerMessageBox(
        QStringLiteral("Delete the islands of layer %1? This cannot be undone.").arg(islandLayer + 1), "messageYes");
    QTRY_COMPARE(SpecificIslandInfoListModel::getInstance()->rowCount(), 0);
    QVERIFY(!PixelProcessSave::getInstance()->hasIslandLayer(islandLayer));
    QCOMPARE(program.item(QStringLiteral("islandStatus"))->property("text").toString(),
             QStringLiteral("No islands found"));
    program.shot(QStringLiteral("island-deleted.png"));
    QVERIFY(exportTo_(after));

    // The island's layer lost exactly the island's pixels; its neighbours
    // are byte for byte the same.
    for (int layer : {islandLayer - 1, islandLayer, islandLayer + 1}) {
        const QImage a = savedLayer_(before, layer);
        const QImage b = savedLayer_(after, layer);
        QVERIFY2(!a.isNull() && !b.isNull(), qPrintable(QString::number(layer)));
        QCOMPARE(a.size(), b.size());
        int removed = 0, otherwise = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const int was = qGray(a.pixel(x, y)), now = qGray(b.pixel(x, y));
                if (was == now)
                    continue;
                if (was > 0 && now == 0)
                    ++removed;
                else
                    ++otherwise;
            }
        QCOMPARE(otherwise, 0);
        QCOMPARE(removed, layer == islandLayer ? islandPoints.size() : 0);
        if (layer == islandLayer)
            QVERIFY(litPixelCount(b) > 0); // the block on the plate is still there
    }
}

void TestIslandPanel::detectingAgainFindsTheNextLayerUp()
{
    // The deleted pixels read as unlit: the floating block's next layer now
    // rests on nothing and is the island.
    QVERIFY(detectThrough_(QStringLiteral("islandDetectAgain")));
    QTRY_COMPARE(SpecificIslandInfoListModel::getInstance()->rowCount(), 1);
    QCOMPARE(LonelyIsland::getInstance()->islandLayers(), QList<int>{islandLayer + 1});
    // The panel lays out its new rows at the next frame: click where it is drawn.
    QVERIFY(program.frames(2));
    program.click(program.item(QStringLiteral("islandPanelClose")));
    QTRY_VERIFY(!program.item(QStringLiteral("islandPanel"))->isVisible());
}

QTEST_MAIN(TestIslandPanel)
#include "tst_IslandPanel.moc"

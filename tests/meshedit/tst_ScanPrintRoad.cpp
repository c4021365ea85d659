// The whole road a user takes with a scan, step by step as the window runs
// it: open the file, move it, repair, hollow, drill a drain hole, support it
// in support mode, slice, save with the printer's own format and open the
// file again; then undo the edits and redo them. Each step keeps what the
// user relies on: the welded mesh gets no new bad edge, the model stays
// where it was placed, the layers hold nothing floating and come back from
// the file with the same count, volume and print time.

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/BinaryStl.h"
#include "common/PatientWaits.h"
#include "common/ProgramUnderTest.h"
#include "common/QueuedJobEnds.h"
#include "common/ScannedMeshes.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/SupportSetPort.h"
#include "formats/SliceFileFormat.h"
#include "formats/SlicerJobLayerSource.h"
#include "formats/support/PreviewDouble.h"
#include "io/MeshLoaderProxy.h"
#include "io/UserFileRequests.h"
#include "meshedit/support/EditScene.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "scene/ModelFileService.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "settings/Configuration.h"
#include "settings/CurrentMachinePara.h"
#include "settings/support/SettingsFixture.h"
#include "slicer/LayerIslandFinder.h"
#include "slicer/SliceResult.h"
#include "slicer/Slicer.h"
#include "slicer/SlicerJob.h"
#include "slicer/SlicerJobPool.h"
#include "support/MeshChecks.h"
#include "support/SupportGroup.h"
#include "support/SupportPara.h"
#include "support/SupportPart.h"
#include "support/SupportPartType.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "view/WindowOpPara.h"

namespace scanprintroad {

enum class Placement { middle, corner, turned, partlyOff };

struct Road
{
    const char* scan;
    float size;
    const char* printer;
    const char* suffix;
    // The printer's pixels are this many times coarser, to keep each row
    // within a few seconds.
    int coarser;
    bool mirrored;
    // DigEmptyOp's side, or -1 for no hollowing.
    int hollowSide;
    bool infill;
    bool drill;
    bool raft;
    Placement placement;
    int copies;
    // Version 3 of the ".cxdlp" file keeps speeds as whole mm/s: the
    // catalogue's drop speed of 150 mm/min comes back as 3 mm/s.
    bool keepsPrintTime;
};

// Where a model stands on the plate: its placed box.
struct PlacedBox
{
    QVector3D low, high;

    explicit PlacedBox(Model* m)
    {
        m->updateTransformedBox();
        const QVector3D at = m->_m_position + QVector3D(0, 0, m->_m_lift);
        low = at + m->_m_boxMin;
        high = at + m->_m_boxMax;
    }

    bool near(const PlacedBox& other, float tolerance) const
    {
        for (int k = 0; k < 3; ++k)
            if (std::fabs(low[k] - other.low[k]) > tolerance || std::fabs(high[k] - other.high[k]) > tolerance)
                return false;
        return true;
    }

    // Whether the other lies inside this one across the plate.
    bool holds(const PlacedBox& other) const
    {
        return other.low.x() >= low.x() && other.low.y() >= low.y() && other.high.x() <= high.x()
               && other.high.y() <= high.y();
    }

    QString text() const
    {
        return QStringLiteral("(%1, %2, %3)..(%4, %5, %6)")
            .arg(double(low.x()), 0, 'f', 3).arg(double(low.y()), 0, 'f', 3).arg(double(low.z()), 0, 'f', 3)
            .arg(double(high.x()), 0, 'f', 3).arg(double(high.y()), 0, 'f', 3).arg(double(high.z()), 0, 'f', 3);
    }
};

struct MeshState
{
    MeshChecks::EdgeReport edges;
    double volume = 0;

    explicit MeshState(Model* m) : edges(MeshChecks::edgeReport(m->_m_mesh)), volume(MeshChecks::signedVolume(m->_m_mesh)) {}

    // No edge worse than before: none open that was closed, no more shared
    // by three faces or run the same way by two neighbours.
    bool noNewBadEdge(const MeshState& before) const
    {
        return edges.border <= before.edges.border && edges.nonManifold <= before.edges.nonManifold
               && edges.misoriented <= before.edges.misoriented;
    }

    // The same welded edges and shells, the same volume.
    bool same(const MeshState& other) const
    {
        return edges.border == other.edges.border && edges.nonManifold == other.edges.nonManifold
               && edges.misoriented == other.edges.misoriented && edges.shells == other.edges.shells
               && std::fabs(volume - other.volume) <= 1e-4 * std::fabs(other.volume);
    }

    QString text() const
    {
        return QStringLiteral("%1 open, %2 non-manifold, %3 misoriented edges, %4 shells, %5 mm³")
            .arg(edges.border).arg(edges.nonManifold).arg(edges.misoriented).arg(edges.shells).arg(volume, 0, 'f', 1);
    }
};

int tipsOf(Model* m)
{
    SupportGroup* group = SupportSet::getInstance()->findSupportGroup(m->_m_id);
    int tips = 0;
    if (group)
        for (const SupportPart* part : group->parts)
            tips += part->type == TopTip || part->type == SmallPillar ? 1 : 0;
    return tips;
}

struct Layers
{
    // Resin in the layer images, mm³: each pixel a column of a layer's height.
    double litVolume = 0;
    // Patches of at least four pixels with nothing lit beneath them, above
    // the first layer.
    QStringList floating;
    bool complete = true;
};

Layers layersOf(SlicerJob& job, float layerHeight)
{
    const std::shared_ptr<const SliceResult> result = job.result();
    const int w = result->resolutionX, h = result->resolutionY;
    LayerIslandFinder finder;
    finder.resize(w, h);
    std::vector<int16_t> below(size_t(w) * size_t(h), 0), current;
    Layers out;
    double lit = 0;
    for (int i = 0; i < result->layerCount(); ++i) {
        if (job.getLayerImage(i, current, w, h, 7, true) != 0) {
            out.complete = false;
            break;
        }
        for (const int16_t grey : current)
            lit += std::min<int>(grey, 255) / 255.0;
        if (i > 0) {
            finder.find(current.data(), below.data());
            for (const std::vector<int>& island : finder.islands())
                if (island.size() >= 4)
                    out.floating << QStringLiteral("layer %1: %2 px at %3, %4")
                                        .arg(i).arg(island.size()).arg(island[0] % w).arg(island[0] / w);
        }
        below.swap(current);
    }
    out.litVolume = lit * double(result->machineWidth) / w * double(result->machineDepth) / h * layerHeight;
    return out;
}

const Road roads[] = {
    // A closed scan, hollowed and drilled: the drill's undo put the model
    // back at the lift it had before support mode, under its supports.
    {"pebble", 30, "ELEGOO MARS 3", "goo", 16, true, 0, false, true, false, Placement::middle, 1, true},
    // Open edges; the hole under its middle meets no cavity and is refused.
    {"wuson", 30, "ZIDUV-ONE", "cxdlp", 16, true, 0, false, true, true, Placement::middle, 1, false},
    // Open, non-manifold and partly reversed, turned over: the hollow's undo
    // put back the triangles the repair had reversed beside their copies.
    {"spider", 30, "Default", "vxr", 8, false, 0, false, true, false, Placement::turned, 1, true},
    {"3ds max export", 150, "ELEGOO SATURN 2", "zip", 64, true, 0, false, false, false, Placement::middle, 1, true},
    {"sphere with hole", 30, "ZIDUV-MAGE PRO", "cxdlp", 32, true, 0, true, false, false, Placement::middle, 1, true},
    {"wuson obj", 30, "Phrozen Sonic Mini 4K", "zip", 16, false, 0, false, true, true, Placement::corner, 1, true},
    // A scan and its copy; the first is replaced by its inner surface.
    {"pebble", 10, "EPAX X1", "vxr", 8, true, 1, false, false, true, Placement::middle, 2, true},
    {"wuson refined", 20, "ZIDUV-LITE", "vxr", 8, true, 0, false, false, false, Placement::middle, 1, true},
    {"pebble", 50, "ELEGOO MARS 2 PRO", "goo", 16, true, -1, false, false, false, Placement::partlyOff, 1, true},
};

} // namespace scanprintroad

using namespace scanprintroad;

class TestScanPrintRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void eachStepKeepsWhatTheUserReliesOn_data();
    void eachStepKeepsWhatTheUserReliesOn();
    void everyCataloguePrinterWritesItsOwnFormats_data();
    void everyCataloguePrinterWritesItsOwnFormats();

private:
    CurrentMachinePara* usePrinter_(const QString& type, int coarser, bool mirrored);
    QVector<Model*> open_(const ScannedMeshes::TriangleList& triangles, int copies);
    // Moves or turns the current model as the placement panel does.
    void place_(Placement placement, float size);
    // The edits, each checked and its result added to states.
    void repair_(Model* model, std::vector<MeshState>& states);
    void hollow_(Model* model, const Road& r, const PlacedBox& placed, std::vector<MeshState>& states);
    void drill_(Model* model, std::vector<MeshState>& states);
    // Every edit taken back, then put again: the mesh of each state again,
    // the model at its lift and on its supports.
    void undoAndRedo_(Model* model, const std::vector<MeshState>& states);
    // Slices the plate, checks the layers, saves them with the suffix's
    // writer and opens the file again.
    void sliceSaveAndOpen_(const QString& suffix, bool checkFloating, bool keepsPrintTime);

    SettingsFixture settings;
    QTemporaryDir dir;
    std::unique_ptr<SlicerJobLayerSource> source;
    std::unique_ptr<PreviewDouble> preview;
};

void TestScanPrintRoad::initTestCase()
{
    settings.freshStore();
    // Opening and saving go through the file service, as the window's do.
    ModelFileService::getInstance();
    // Support mode is entered and left by the view's switch, which it hears.
    SupportSet::getInstance();
    source.reset(new SlicerJobLayerSource(*SlicerJob::getInstance(), *SlicerJobPool::getInstance()));
    SliceFileFormat::setLayerSource(source.get());
    preview.reset(new PreviewDouble);
}

void TestScanPrintRoad::cleanup()
{
    WindowOpHub::getInstance()->setSupportMode(false);
    QVERIFY(ProgramUnderTest::waitIdle());
    for (Model* m : ModelSet::getInstance()->models())
        SupportSetPort::instance()->deleteSupportGroupsOf(m->_m_id);
    editscene::clear();
    SupportSet::getInstance()->clearUndoRedoList();
}

CurrentMachinePara* TestScanPrintRoad::usePrinter_(const QString& type, int coarser, bool mirrored)
{
    ConfigSet* store = ConfigSet::getInstance();
    Configuration* printer = store->createMachineConfig(store->uniqueMachineName(type), type);
    if (!printer)
        return nullptr;
    store->changedMachine(printer->values.value("__name"));
    CurrentMachinePara* m = CurrentMachinePara::getInstance();
    m->resolutionX = std::max(64, m->resolutionX / coarser);
    m->resolutionY = std::max(40, m->resolutionY / coarser);
    m->projectType = mirrored ? QStringLiteral("LCD_mirror") : QStringLiteral("Normal");
    SupportPara::getInstance()->updateUI();
    return m;
}

QVector<Model*> TestScanPrintRoad::open_(const ScannedMeshes::TriangleList& triangles, int copies)
{
    const QString path = dir.filePath(QStringLiteral("scan.stl"));
    if (!writeBinaryStl(path, triangles))
        return {};
    for (int i = 0; i < copies; ++i) {
        UserFileRequests::getInstance()->open(path);
        const size_t count = size_t(i + 1);
        if (!QTest::qWaitFor([count] { return ModelSet::getInstance()->models().size() == count; }, kPatientWaitMs)
            || !ProgramUnderTest::waitIdle())
            return {};
    }
    QVector<Model*> models;
    for (Model* m : ModelSet::getInstance()->models()) {
        m->_m_selected = true;
        models << m;
    }
    LoadedFileListModel::getInstance()->bSelectAll = copies > 1;
    WindowOpPara::getInstance()->currentModel = models.first();
    CurrentModelPara::getInstance()->updateCurrentModel(models.first());
    return models;
}

void TestScanPrintRoad::place_(Placement placement, float size)
{
    const CurrentMachinePara* m = CurrentMachinePara::getInstance();
    switch (placement) {
    case Placement::middle:
        break;
    case Placement::corner:
        editscene::runAndWait("transform", "x", QString::number(-m->machineWidth / 2 + size / 2 + 1));
        editscene::runAndWait("transform", "y", QString::number(-m->machineDepth / 2 + size / 2 + 1));
        break;
    case Placement::turned:
        editscene::runAndWait("rotate", "xRotateAdd", "90");
        editscene::runAndWait("rotate", "zRotateAdd", "35");
        break;
    case Placement::partlyOff:
        editscene::runAndWait("transform", "x", QString::number(m->machineWidth / 2));
        break;
    }
}

void TestScanPrintRoad::sliceSaveAndOpen_(const QString& suffix, bool checkFloating, bool keepsPrintTime)
{
    SlicerJob* job = SlicerJob::getInstance();
    QueuedJobEnds done(job);
    Slicer::getInstance()->startSlice(true);
    QVERIFY(done.wait(kPatientWaitMs));
    QVERIFY(ProgramUnderTest::waitIdle());
    const std::shared_ptr<const SliceResult> result = job->result();
    QVERIFY(result->layerCount() > 0);
    const float layerHeight = float(CurrentMachinePara::getInstance()->layerHeight);
    const Layers layers = layersOf(*job, layerHeight);
    QVERIFY(layers.complete);
    if (checkFloating)
        QVERIFY2(layers.floating.isEmpty(), qPrintable(layers.floating.join("; ")));
    // Anti-aliased edges are counted by their grey; on a coarse grid thin
    // legs and tips lose a little more.
    QVERIFY2(std::fabs(layers.litVolume - result->resinVolume) <= 0.02 * result->resinVolume,
             qPrintable(QStringLiteral("%1 mm³ lit, %2 mm³ sliced").arg(layers.litVolume).arg(result->resinVolume)));

    const QString path = dir.filePath(QStringLiteral("road.") + suffix);
    SliceFileFormat::captureForSave(path);
    MeshLoaderBase* format = MeshLoaderProxy::getInstance()->loaderForPath(path);
    QVERIFY(format);
    const PrintSummary sliced = preview->printSummary();
    QVERIFY2(format->save(path) == 0, qPrintable(format->errorText));
    preview->resetPrintInfo();
    QCOMPARE(format->load(path, nullptr), 0);
    const PrintSummary opened = preview->printSummary();
    delete static_cast<Model*>(format->result);
    format->result = nullptr;
    QCOMPARE(opened.totalLayer, result->layerCount());
    QVERIFY2(std::fabs(opened.volume - sliced.volume) <= 0.005 * sliced.volume,
             qPrintable(QStringLiteral("%1 ml opened, %2 ml sliced").arg(opened.volume).arg(sliced.volume)));
    if (keepsPrintTime)
        QVERIFY2(std::fabs(opened.printTimeSeconds - sliced.printTimeSeconds) < 0.05,
                 qPrintable(QStringLiteral("%1 s opened, %2 s sliced").arg(opened.printTimeSeconds).arg(sliced.printTimeSeconds)));
}

void TestScanPrintRoad::eachStepKeepsWhatTheUserReliesOn_data()
{
    QTest::addColumn<int>("row");
    for (size_t i = 0; i < std::size(roads); ++i) {
        const Road& r = roads[i];
        static const char* const placements[] = {"middle", "corner", "turned", "partly off"};
        QTest::addRow("%s %g mm, %s .%s, %s%s%s%s%s x%d", r.scan, double(r.size), r.printer, r.suffix,
                      placements[int(r.placement)], r.hollowSide < 0 ? "" : r.hollowSide == 0 ? ", hollow" : ", hollow outer",
                      r.infill ? " with infill" : "", r.drill ? ", drilled" : "", r.raft ? ", raft" : "", r.copies)
            << int(i);
    }
}

void TestScanPrintRoad::eachStepKeepsWhatTheUserReliesOn()
{
    QFETCH(int, row);
    const Road& r = roads[row];
    const ScannedMeshes::Scan* scan = editscene::scanNamed(r.scan);
    QVERIFY(scan);
    const ScannedMeshes::TriangleList triangles = ScannedMeshes::load(*scan, r.size);
    if (triangles.empty())
        QSKIP("the assimp test models (assimp-testmodels) are not installed");
    QVERIFY(usePrinter_(QString::fromLatin1(r.printer), r.coarser, r.mirrored));
    SupportPara::getInstance()->raftShape = r.raft ? QStringLiteral("Skate") : QStringLiteral("None");

    const QVector<Model*> models = open_(triangles, r.copies);
    QCOMPARE(models.size(), r.copies);
    for (Model* m : models)
        QCOMPARE(PlacedBox(m).low.z(), 0.0f);
    Model* model = models.first();
    place_(r.placement, r.size);
    const PlacedBox placed(model);
    QVERIFY2(std::fabs(placed.low.z()) < 1e-3f, qPrintable(placed.text()));

    // The mesh before each edit, and after the last.
    std::vector<MeshState> states{MeshState(model)};
    repair_(model, states);
    if (r.hollowSide >= 0)
        hollow_(model, r, placed, states);
    if (r.drill && !QTest::currentTestFailed())
        drill_(model, states);
    if (QTest::currentTestFailed())
        return;

    const float lift = SupportPara::getInstance()->zLiftHeightInSupportMode;
    WindowOpHub::getInstance()->setSupportMode(true);
    QVERIFY(ProgramUnderTest::waitIdle());
    SupportSet::getInstance()->autoSupport(true);
    QVERIFY(ProgramUnderTest::waitIdle());
    for (Model* m : models) {
        QCOMPARE(m->_m_lift, lift);
        QVERIFY(tipsOf(m) > 0);
    }
    if (r.placement == Placement::partlyOff) {
        // The program asks before it slices what lies beyond the plate.
        const CurrentMachinePara* p = CurrentMachinePara::getInstance();
        const float plate[4] = {float(-p->machineWidth / 2), float(p->machineWidth / 2), float(-p->machineDepth / 2),
                                float(p->machineDepth / 2)};
        QVERIFY(Slicer::sceneOutOfBounds(plate, float(p->machineHeight)));
    }
    // Beyond the plate's edge a section is cut off from what holds it.
    sliceSaveAndOpen_(QString::fromLatin1(r.suffix), r.placement != Placement::partlyOff, r.keepsPrintTime);
    if (QTest::currentTestFailed())
        return;

    // Back in the model view the model keeps standing on its supports, also
    // while its edits are taken back and put again.
    WindowOpHub::getInstance()->setSupportMode(false);
    QVERIFY(ProgramUnderTest::waitIdle());
    QCOMPARE(model->_m_lift, lift);
    undoAndRedo_(model, states);
}

void TestScanPrintRoad::repair_(Model* model, std::vector<MeshState>& states)
{
    const PlacedBox placed(model);
    editscene::runAndWait("autoModelRepair", "", "");
    const MeshState repaired(model);
    QVERIFY2(repaired.edges.border == 0 && repaired.noNewBadEdge(states.back()), qPrintable(repaired.text()));
    QVERIFY2(PlacedBox(model).near(placed, 1e-3f), qPrintable(PlacedBox(model).text() + " placed " + placed.text()));
    states.push_back(repaired);
}

void TestScanPrintRoad::hollow_(Model* model, const Road& r, const PlacedBox& placed, std::vector<MeshState>& states)
{
    editscene::runAndWait("digEmpty", "params", QStringLiteral("2,0,%1,%2,20,0").arg(r.hollowSide).arg(r.infill ? 1 : 0));
    const MeshState hollowed(model);
    QVERIFY2(hollowed.noNewBadEdge(states.back()), qPrintable(hollowed.text()));
    QVERIFY2(hollowed.volume < states.back().volume, qPrintable(hollowed.text()));
    // The inner side keeps the model where it is; the outer one leaves the
    // inner surface inside the model's place, set down on the plate.
    const PlacedBox now(model);
    const bool inPlace = r.hollowSide == 0 ? now.near(placed, 1e-3f) : placed.holds(now);
    QVERIFY2(inPlace && std::fabs(now.low.z()) < 1e-3f, qPrintable(now.text() + " placed " + placed.text()));
    states.push_back(hollowed);
}

void TestScanPrintRoad::drill_(Model* model, std::vector<MeshState>& states)
{
    const PlacedBox placed(model);
    editscene::drillUnderMiddle(model);
    if (QTest::currentTestFailed())
        return;
    const MeshState drilled(model);
    QVERIFY2(drilled.noNewBadEdge(states.back()), qPrintable(drilled.text()));
    QVERIFY2(PlacedBox(model).near(placed, 0.01f), qPrintable(PlacedBox(model).text() + " placed " + placed.text()));
    // Where the hole meets no cavity the drilling is refused and leaves no
    // step to undo.
    if (!drilled.same(states.back()))
        states.push_back(drilled);
}

void TestScanPrintRoad::undoAndRedo_(Model* model, const std::vector<MeshState>& states)
{
    const float lift = model->_m_lift;
    const int tips = tipsOf(model);
    for (size_t i = states.size() - 1; i > 0; --i) {
        editscene::undoAndWait();
        QCOMPARE(model->_m_lift, lift);
        QCOMPARE(tipsOf(model), tips);
        const MeshState undone(model);
        QVERIFY2(undone.same(states[i - 1]),
                 qPrintable(QStringLiteral("undo %1: %2, before: %3").arg(i).arg(undone.text(), states[i - 1].text())));
    }
    for (size_t i = 1; i < states.size(); ++i) {
        editscene::redoAndWait();
        QCOMPARE(model->_m_lift, lift);
        const MeshState redone(model);
        QVERIFY2(redone.same(states[i]),
                 qPrintable(QStringLiteral("redo %1: %2, done: %3").arg(i).arg(redone.text(), states[i].text())));
    }
}

void TestScanPrintRoad::everyCataloguePrinterWritesItsOwnFormats_data()
{
    QTest::addColumn<QString>("printer");
    for (const Configuration* c : ConfigSet::getInstance()->factoryMachineConfs) {
        const QString type = c->values.value("machineType");
        if (!type.startsWith(QLatin1Char('@')))
            QTest::newRow(qPrintable(type)) << type;
    }
}

// A small closed scan on each printer of the catalogue, saved in every format
// the printer offers, opens with its layers, volume and print time.
void TestScanPrintRoad::everyCataloguePrinterWritesItsOwnFormats()
{
    QFETCH(QString, printer);
    CurrentMachinePara* m = usePrinter_(printer, 16, true);
    QVERIFY(m);
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([A-Za-z0-9]+)\\)"));
    QStringList suffixes;
    for (const QString& filter : m->writeFileFormat)
        for (auto match = pattern.globalMatch(filter); match.hasNext();)
            suffixes << match.next().captured(1);
    QVERIFY2(!suffixes.isEmpty(), qPrintable(m->writeFileFormat.join(", ")));
    QVERIFY(!open_(ScannedMeshes::load(*editscene::scanNamed("pebble"), 10), 1).isEmpty());
    for (const QString& suffix : suffixes) {
        // Only the ".cxdlp" version the MAGE printers write keeps a drop
        // speed of 2.5 mm/s.
        const bool keepsPrintTime = suffix != QLatin1String("cxdlp") || printer.contains(QLatin1String("MAGE"));
        sliceSaveAndOpen_(suffix, true, keepsPrintTime);
        if (QTest::currentTestFailed()) {
            qWarning("saved as .%s", qPrintable(suffix));
            return;
        }
    }
}

QTEST_MAIN(TestScanPrintRoad)
#include "tst_ScanPrintRoad.moc"

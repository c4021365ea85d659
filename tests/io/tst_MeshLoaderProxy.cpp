/*
 * Follows file requests through the loader registry: a loader is found by suffix, the request runs
 * at once or on the job thread, and the result comes back as a return code, a requestFinished
 * outcome and info texts. Real formats serve for the lookups, while ScriptedLoader doubles play
 * the loads and saves with results the test chooses. Outcomes are stored in variables shared by
 * all tests, and these are read once the callback count shows that they are there. Before each
 * test, init waits for an idle job queue and resets that state; registered loaders remain for the
 * whole run.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include "common/PatientWaits.h"
#include <QTest>

#include "io/CADFormatMesh.h"
#include "io/MeshLoaderProxy.h"
#include "io/ObjMesh.h"
#include "io/PrjMesh.h"
#include "io/STLMesh.h"
#include "io/support/ScriptedLoader.h"
#include "jobs/JobSequence.h"
#include "picture/PreviewPaiter.h"
#include "slicer/LonelyIsland.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Written where the request ran, read once the count says it is there.
FileRequestOutcome finished;
QStringList finishedPaths;
std::atomic<int> callbacks{0};
// Runs on the thread that finished the request, which is the job thread for queued ones. The
// atomic count has to be raised last: a test that sees the new count also sees the outcome written
// before it.
void recordDone(const FileRequestOutcome& outcome)
{
    finished = outcome;
    finishedPaths << outcome.path;
    ++callbacks;
}

// qWaitFor runs the event loop while it waits, so queued signals are delivered meanwhile. It
// returns false if the queue is still busy after the time limit.
bool waitIdle()
{
    return QTest::qWaitFor([] { return JobSequence::getInstance()->isIdle(); }, kPatientWaitMs);
}

// Makes a file with one byte in it, because the registry turns down a load of a file that does not
// exist before any loader is asked.
QString touch(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}
} // namespace

class TestMeshLoaderProxy : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void lookup_data();
    void lookup();
    void everyBuiltinSuffixIsRegistered();
    void unknownSuffix_data();
    void unknownSuffix();
    void missingFile();
    void targetLoadRunsAtOnce();
    void nameEndingInBlanksOpensByItsRealName_data();
    void nameEndingInBlanksOpensByItsRealName();
    void queuedLoadRunsOnJobThread();
    void resultTexts_data();
    void resultTexts();
    void cancelledReportsLeftText();
    void loadOutOfMemoryIsReported();
    void saveReportsLinkAndSavingFlag();
    void quietSaveSendsNothing();
    void cancelledSaveKeepsEarlierFile();
    void cancelBeforeTheSaveStartsStopsIt();
    void openedFileTurnsSaveIntoCopy();
    void enterPreviewDropsQueuedRequests();
    void enterPreviewRoutesLayerQuestions();
    void cadSuffixesSayWhy();
    void versionText_data();
    void versionText();

private:
    ScriptedLoader* scripted = nullptr;
    // Shared by all tests, so files of earlier tests are still there; a test that depends on a
    // file being absent needs a name of its own.
    QTemporaryDir dir;
};

void TestMeshLoaderProxy::initTestCase()
{
    scripted = new ScriptedLoader("tstfmt");
    MeshLoaderProxy::getInstance()->registerLoader(scripted);
    // There is no receiver object in this connection, so recordDone is called directly by the
    // emitting thread and needs no event loop.
    connect(MeshLoaderProxy::getInstance(), &MeshLoaderProxy::requestFinished, &recordDone);
}

void TestMeshLoaderProxy::init()
{
    // The wait comes first, since a job still running could read or change the fields reset below.
    QVERIFY(waitIdle());
    scripted->code = 0;
    scripted->cancelDuringSave = false;
    scripted->holdsOpenedFile = false;
    // The double's load and copy counters are not reset, which is why tests compare them with a
    // value taken beforehand.
    callbacks = 0;
    finished = FileRequestOutcome();
    finishedPaths.clear();
}

// An empty loader name means that none may be found. The suffix is what follows the last dot of
// the file name, so the dot in the folder "/models.stl/" does not count, and neither does white
// space at the end of the name.
void TestMeshLoaderProxy::lookup_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("loader");
    QTest::newRow("stl") << "/a/b/model.stl" << "STLMesh";
    QTest::newRow("STL capitals") << "/a/b/MODEL.STL" << "STLMesh";
    QTest::newRow("project") << "scene.Volmirax" << "PrjMesh";
    QTest::newRow("obj") << "x.obj" << "ObjMesh";
    QTest::newRow("zeldlp") << "/prints/part.zeldlp" << "ZelDlp";
    QTest::newRow("lumora") << "part.lumora" << "ZelDlp";
    QTest::newRow("vxr capitals") << "PART.VXR" << "ZelDlp";
    QTest::newRow("gf") << "part.gf" << "ZelDlp";
    QTest::newRow("zip") << "part.zip" << "ZipSlicerImage";
    QTest::newRow("zip raw pictures") << "part.zip_raw_png" << "ZipSlicerImage";
    QTest::newRow("cws") << "part.cws" << "CWSMesh";
    QTest::newRow("slc") << "part.SLC" << "SLCMesh";
    QTest::newRow("fhd") << "part.fhd" << "WowMesh";
    QTest::newRow("cxdlp v4") << "part.cxdlpv4" << "CxDlp";
    QTest::newRow("lumoras") << "part.lumoras" << "LumorasMesh";
    QTest::newRow("prz") << "part.prz" << "GooDlpFormat";
    QTest::newRow("gcodex") << "part.gcodex" << "GcodeMesh";
    QTest::newRow("x_t") << "part.x_t" << "CADFormatMesh";
    QTest::newRow("gltf") << "part.GLTF" << "CADFormatMesh";
    QTest::newRow("no suffix") << "stl" << "";
    QTest::newRow("suffix only as folder") << "/models.stl/readme" << "";
    QTest::newRow("unknown") << "a.xyz" << "";
    // Names some tools save; the white space names no format.
    QTest::newRow("stl and a blank") << "/a/part.stl " << "STLMesh";
    QTest::newRow("STL and a tab") << "PART.STL\t" << "STLMesh";
    QTest::newRow("unknown and blanks") << "a.xyz  " << "";
}

void TestMeshLoaderProxy::lookup()
{
    QFETCH(QString, path);
    QFETCH(QString, loader);
    MeshLoaderBase* found = MeshLoaderProxy::getInstance()->loaderForPath(path);
    // Class names are compared instead of addresses, so a failure shows which loader was found.
    QCOMPARE(found ? QString(found->metaObject()->className()) : QString(), loader);
}

// The registry names every built-in format once, and each suffix leads to
// the first loader that lists it.
void TestMeshLoaderProxy::everyBuiltinSuffixIsRegistered()
{
    MeshLoaderProxy* proxy = MeshLoaderProxy::getInstance();
    const QVector<MeshLoaderBase*> loaders = proxy->loaders();
    QStringList names;
    for (MeshLoaderBase* loader : loaders)
        names << loader->metaObject()->className();
    // Loaders the tests register come after the built-in ones.
    const QStringList builtIn{"STLMesh", "PrjMesh", "ObjMesh", "ZelDlp", "ZipSlicerImage", "SLCMesh", "WowMesh",
                              "CxDlp", "LumorasMesh", "SvgxMesh", "CWSMesh", "GooDlpFormat", "GcodeMesh",
                              "CADFormatMesh", "SvgMesh", "PictureMesh"};
    // Only the front of the list is compared, so loaders registered later do not disturb the
    // check. The order matters because it decides which loader gets a suffix that several of them
    // list.
    QCOMPARE(names.mid(0, builtIn.size()), builtIn);
    QCOMPARE(CADFormatMesh::getInstance()->suffixList.size(), 24);
    // The plug-in bridge follows the built-in formats; installed plug-ins
    // give it its suffixes at run time.
    QCOMPARE(names.value(builtIn.size()), QString("PluginSlicerDeal"));
    for (MeshLoaderBase* loader : loaders) {
        // The bridge may have no suffixes at all, so the check for an empty list below would fail
        // on it.
        if (names.at(loaders.indexOf(loader)) == QLatin1String("PluginSlicerDeal"))
            continue;
        QVERIFY(!loader->suffixList.isEmpty());
        for (const QString& suffix : loader->suffixList) {
            MeshLoaderBase* found = proxy->loaderForPath("f." + suffix.toUpper());
            // A suffix may lead to an earlier loader that lists it too, but never to a later one.
            // Asking in capitals checks at the same time that case is ignored.
            QVERIFY2(found && loaders.indexOf(found) <= loaders.indexOf(loader), qPrintable(suffix));
        }
    }
}

void TestMeshLoaderProxy::unknownSuffix_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown suffix") << "a.XYZ" << "b.xyz" << "The suffix xyz is not supported";
    // Else the message named an empty suffix.
    QTest::newRow("no suffix") << "scan" << "scan" << "The file scan has no suffix";
    QTest::newRow("name ending in a dot") << "scan." << "scan." << "The file scan. has no suffix";
    QTest::newRow("unknown suffix and a blank") << "c.xyz " << "d.xyz " << "The suffix xyz is not supported";
}

// An unknown suffix is refused at once with a message box. The codes differ: load returns -3 and
// save returns -1.
void TestMeshLoaderProxy::unknownSuffix()
{
    QFETCH(QString, loaded);
    QFETCH(QString, saved);
    QFETCH(QString, message);
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    MeshLoaderProxy* proxy = MeshLoaderProxy::getInstance();
    // The dialog is shared, so it is hidden before each request; otherwise one left open by an
    // earlier request would pass the check.
    dialog->setVisible(false);
    QCOMPARE(proxy->load(touch(dir, loaded), nullptr), -3);
    QVERIFY(dialog->getVisible());
    QVERIFY2(dialog->getMessage().contains(message), qPrintable(dialog->getMessage()));
    dialog->setVisible(false);
    QCOMPARE(proxy->save(dir.filePath(saved), true, false), -1);
    QVERIFY(dialog->getVisible());
    QVERIFY2(dialog->getMessage().contains(message), qPrintable(dialog->getMessage()));
    QVERIFY(waitIdle());
    // Checked after the queue has run empty, so it also covers a request that was queued despite
    // the refusal.
    QCOMPARE(callbacks.load(), 0);
}

// The missing file is noticed before anything is queued. The text comes from the loader found for
// the suffix, so it appears where that loader's other messages do.
void TestMeshLoaderProxy::missingFile()
{
    QSignalSpy info(scripted, &Job::infoSig);
    QCOMPARE(MeshLoaderProxy::getInstance()->load(dir.filePath("none.tstfmt"), nullptr), -1);
    QCOMPARE(info.size(), 1);
    QCOMPARE(info[0][0].toString(), QString("File does not exist!"));
    QCOMPARE(scripted->pendingRequestCount(), 0);
}

// A load with a target model runs on the calling thread and returns the loader's own code, here 7,
// instead of 0 for "queued". It sends no outcome, as the caller already has the result.
void TestMeshLoaderProxy::targetLoadRunsAtOnce()
{
    scripted->code = 7;
    Model* target = reinterpret_cast<Model*>(this); // never dereferenced by the double
    const int loadsBefore = scripted->loads;
    QCOMPARE(MeshLoaderProxy::getInstance()->load(touch(dir, "t.tstfmt"), target), 7);
    QCOMPARE(scripted->loads - loadsBefore, 1);
    QCOMPARE(scripted->lastTarget, target);
    QCOMPARE(scripted->lastThread, QThread::currentThread());
    QCOMPARE(callbacks.load(), 0);
    QCOMPARE(scripted->pendingRequestCount(), 0);
}

void TestMeshLoaderProxy::nameEndingInBlanksOpensByItsRealName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a blank") << "b.tstfmt ";
    QTest::newRow("capitals and blanks") << "b.TSTFMT  ";
    QTest::newRow("a tab") << "b.tstfmt\t";
}

void TestMeshLoaderProxy::nameEndingInBlanksOpensByItsRealName()
{
    QFETCH(QString, name);
    scripted->code = 0;
    Model* target = reinterpret_cast<Model*>(this); // never dereferenced by the double
    const QString path = touch(dir, name);
    // With a file under the trimmed name present, a loader given the wrong path could still
    // succeed, so the test makes sure there is none.
    QVERIFY(!QFileInfo::exists(dir.filePath("b.tstfmt")));
    QCOMPARE(MeshLoaderProxy::getInstance()->load(path, target), 0);
    QCOMPARE(scripted->lastPath, path);
}

// Without a target the load is only queued: the 0 returned means accepted, and the real result
// comes in the outcome. The ticket given here comes back in it, so a caller can tell its own
// request from others.
void TestMeshLoaderProxy::queuedLoadRunsOnJobThread()
{
    const QString path = touch(dir, "q.tstfmt");
    QSignalSpy info(scripted, &Job::infoSig);
    MeshLoaderProxy* proxy = MeshLoaderProxy::getInstance();
    const quint64 ticket = proxy->newTicket();
    QCOMPARE(proxy->load(path, nullptr, ticket), 0);
    QTRY_COMPARE(callbacks.load(), 1);
    QCOMPARE(finished.ticket, ticket);
    QCOMPARE(finished.kind, FileRequestOutcome::Kind::Load);
    QVERIFY(scripted->lastThread != QThread::currentThread());
    QCOMPARE(scripted->lastTarget, nullptr);
    QCOMPARE(finished.resultCode, 0);
    QVERIFY(finished.errorText.isEmpty());
    QVERIFY(finished.succeeded());
    QCOMPARE(finished.path, path);
    // The last text can arrive after the callback, hence a second wait. An empty text ends the
    // "Loading file..." message.
    QTRY_COMPARE(info.size(), 2);
    QCOMPARE(info[0][0].toString(), QString("Loading file..."));
    QCOMPARE(info[1][0].toString(), QString());
}

void TestMeshLoaderProxy::resultTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("-1") << -1 << "Cann't open file!";
    QTest::newRow("-2") << -2 << "Cann't write file!";
    QTest::newRow("-3") << -3 << "Invalid file!";
    QTest::newRow("-4") << -4 << "Cann't create directory!";
    // -9 has no text of its own and shows what other codes get.
    QTest::newRow("-9") << -9 << "Other error!";
}

void TestMeshLoaderProxy::resultTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    scripted->code = code;
    QSignalSpy info(scripted, &Job::infoSig);
    // The call returns 0 although the loader will fail, because the failure happens later on the
    // job thread.
    QCOMPARE(MeshLoaderProxy::getInstance()->load(touch(dir, "r.tstfmt"), nullptr), 0);
    QTRY_COMPARE(callbacks.load(), 1);
    QCOMPARE(finished.errorText, text);
    QCOMPARE(finished.model, nullptr);
    QVERIFY(!finished.succeeded());
    // A failure sends three texts instead of two: the start, the error and a delay command that
    // follows it.
    QTRY_COMPARE(info.size(), 3);
    QCOMPARE(info[1][0].toString(), text);
    QCOMPARE(info[2][0].toString(), QString("@@:delay:3000"));
}

// For errOwnMessage the registry adds no text of its own, so the middle message is empty. The
// delay command is sent all the same.
void TestMeshLoaderProxy::cancelledReportsLeftText()
{
    scripted->code = MeshLoaderBase::errOwnMessage;
    QSignalSpy info(scripted, &Job::infoSig);
    QCOMPARE(MeshLoaderProxy::getInstance()->load(touch(dir, "c.tstfmt"), nullptr), 0);
    QTRY_COMPARE(info.size(), 3);
    QCOMPARE(info[1][0].toString(), QString());
    QCOMPARE(info[2][0].toString(), QString("@@:delay:3000"));
}

// The exception is thrown on the job thread, where leaving the thread would end the program. It
// has to be caught there and turned into an outcome whose text names the file.
void TestMeshLoaderProxy::loadOutOfMemoryIsReported()
{
    scripted->duringLoad = [] { throw std::bad_alloc(); };
    QSignalSpy info(scripted, &Job::infoSig);
    QCOMPARE(MeshLoaderProxy::getInstance()->load(touch(dir, "huge.tstfmt"), nullptr), 0);
    QTRY_COMPARE(callbacks.load(), 1);
    // init does not reset this hook, so it has to be removed here or later loads would throw as
    // well. The load is over by now, as its callback has arrived.
    scripted->duringLoad = nullptr;
    QCOMPARE(finished.resultCode, MeshLoaderBase::errOwnMessage);
    QVERIFY(finished.errorText.contains("not enough memory"));
    QVERIFY(finished.errorText.contains("huge.tstfmt"));
    QTRY_COMPARE(info.size(), 3);
    QCOMPARE(info[1][0].toString(), finished.errorText);
    // The queue becomes idle again, so the job thread has survived the exception.
    QVERIFY(waitIdle());
}

void TestMeshLoaderProxy::saveReportsLinkAndSavingFlag()
{
    const QString path = dir.filePath("s.tstfmt");
    QSignalSpy info(scripted, &Job::infoSig);
    MeshLoaderProxy* proxy = MeshLoaderProxy::getInstance();
    const quint64 ticket = proxy->newTicket();
    QCOMPARE(proxy->save(path, true, false, ticket), 0);
    QTRY_COMPARE(callbacks.load(), 1);
    // The double notes the saving flag while its save runs. The flag has to be set for that time
    // and cleared again once the outcome is reported.
    QVERIFY(scripted->savingSeen);
    QVERIFY(!MeshLoaderProxy::getInstance()->saving);
    QCOMPARE(finished.ticket, ticket);
    QCOMPARE(finished.kind, FileRequestOutcome::Kind::Save);
    QVERIFY(finished.succeeded());
    QTRY_COMPARE(info.size(), 2);
    QCOMPARE(info[0][0].toString(), QString("Writing file..."));
    // The success text holds a link to the written file, with the path as its target.
    QVERIFY(info[1][0].toString().startsWith("Write successfully,<a href=\"" + path + "\""));
}

void TestMeshLoaderProxy::quietSaveSendsNothing()
{
    QSignalSpy info(scripted, &Job::infoSig);
    // The second argument false suppresses the messages, and the third argument true runs the save
    // on this thread, so the callback count can be checked without waiting.
    QCOMPARE(MeshLoaderProxy::getInstance()->save(dir.filePath("quiet.tstfmt"), false, true), 0);
    QCOMPARE(callbacks.load(), 1);
    QCOMPARE(scripted->lastThread, QThread::currentThread());
    QCOMPARE(info.size(), 0);
    QVERIFY(scripted->reportProgress); // restored for the next request
}

// A save cancelled midway still returns 0. Only the outcome tells that it was cancelled, and the
// file that was there before must still exist.
void TestMeshLoaderProxy::cancelledSaveKeepsEarlierFile()
{
    const QString path = touch(dir, "keep.tstfmt");
    scripted->cancelDuringSave = true;
    QCOMPARE(MeshLoaderProxy::getInstance()->save(path, true, true), 0);
    QCOMPARE(callbacks.load(), 1);
    QVERIFY(finished.cancelled);
    QVERIFY(!finished.succeeded());
    QVERIFY(QFile::exists(path));
}

// The user cancels a queued save just as the worker takes it, before the
// loader's own work has begun: the save still learns of the cancel and
// reports no written file.
void TestMeshLoaderProxy::cancelBeforeTheSaveStartsStopsIt()
{
    JobSequence* sequence = JobSequence::getInstance();
    // A direct connection runs the lambda on the job thread while the start is being announced,
    // ahead of the loader's work. Since this object lives on another thread, a default connection
    // would be queued and the cancel could come too late.
    const auto onStart = connect(
        sequence, &JobSequence::jobStartedSig, this,
        [this, sequence](Job* job) {
            if (job == scripted)
                sequence->cancelCurrentJob();
        },
        Qt::DirectConnection);
    QSignalSpy info(scripted, &Job::infoSig);
    QCOMPARE(MeshLoaderProxy::getInstance()->save(dir.filePath("late-cancel.tstfmt"), true, false), 0);
    QTRY_COMPARE(callbacks.load(), 1);
    // Without this, later requests to the double would be cancelled at their start as well.
    disconnect(onStart);
    QVERIFY(scripted->cancelSeenBySave);
    QTRY_COMPARE(info.size(), 2);
    // An empty text takes the place of the success message with its link.
    QCOMPARE(info[1][0].toString(), QString());
    QVERIFY(waitIdle());
}

// While the loader holds an opened file, a save copies that file instead of writing a new one. The
// outcome's kind says so, and the start message is a different text.
void TestMeshLoaderProxy::openedFileTurnsSaveIntoCopy()
{
    scripted->holdsOpenedFile = true;
    QSignalSpy info(scripted, &Job::infoSig);
    const int copiesBefore = scripted->copies;
    QCOMPARE(MeshLoaderProxy::getInstance()->save(dir.filePath("copy.tstfmt"), true, true), 0);
    QCOMPARE(scripted->copies - copiesBefore, 1);
    QCOMPARE(finished.kind, FileRequestOutcome::Kind::Copy);
    QCOMPARE(info[0][0].toString(), QString("Writing File..."));
}

// Requests queued behind a reader that opens a slice file are dropped with
// their jobs; none is left for a later run to pick up.
void TestMeshLoaderProxy::enterPreviewDropsQueuedRequests()
{
    // Registered loaders live as long as the registry.
    static ScriptedLoader* registered = new ScriptedLoader("tstopen");
    ScriptedLoader& opener = *registered;
    MeshLoaderProxy::getInstance()->registerLoader(&opener);
    const QString late1 = touch(dir, "late1.tstfmt"), late2 = touch(dir, "late2.tstfmt");
    bool entered = false;
    // This runs on the job thread in the middle of the opener's load, so both new loads are queued
    // behind the running job. enterPreview then has to drop them before they can start.
    opener.duringLoad = [&] {
        QCOMPARE(MeshLoaderProxy::getInstance()->load(late1, nullptr), 0);
        QCOMPARE(MeshLoaderProxy::getInstance()->load(late2, nullptr), 0);
        opener.enterPreview(true);
        entered = true;
    };
    const QString opened = touch(dir, "slices.tstopen");
    QCOMPARE(MeshLoaderProxy::getInstance()->load(opened, nullptr), 0);
    QVERIFY(waitIdle());
    QVERIFY(entered);
    QCOMPARE(scripted->pendingRequestCount(), 0);
    // Only the opener answers: the dropped loads never ran.
    QCOMPARE(finishedPaths, QStringList{opened});
    QVERIFY(finished.openedSliceFile);
    QVERIFY(opener.holdsOpenedFile);
    // The mode changes on the main thread, which may take a turn of the event loop after the job
    // has ended.
    QTRY_COMPARE(WindowOpPara::getInstance()->uiMode, QString("preview"));

    int layers = 0;
    emit WindowOpPara::getInstance()->requestPaintPreviewLayerCnt(layers); // answered by the opener
}

// The loader that opened a file last answers the island job's layer
// questions, and the preview shows its layers with or without grey mapping.
void TestMeshLoaderProxy::enterPreviewRoutesLayerQuestions()
{
    PreviewPaiter painter;
    ScriptedLoader images("tstimg"), contours("tstslc");
    images.layerSize = QSize(4, 3);
    contours.layerSize = QSize(2, 2);
    LonelyIsland* islands = LonelyIsland::getInstance();

    images.enterPreview(true);
    QSize size;
    // The answer is written into the variable passed by reference, so it is there when the emit
    // returns.
    emit islands->getLayerImageSizeSig(size);
    QCOMPARE(size, QSize(4, 3));
    QVector<unsigned char> pixels;
    emit islands->getLayerImageSig(7, pixels);
    // The image has 4 * 3 = 12 pixels, and the double fills them with the layer number it was
    // asked for, 7.
    QCOMPARE(pixels, QVector<unsigned char>(12, 7));
    QTRY_VERIFY(painter.greyMappingEnabled);

    contours.enterPreview(false);
    emit islands->getLayerImageSizeSig(size);
    QCOMPARE(size, QSize(2, 2));
    // The first loader has still been asked only once. Had it stayed connected, the size could be
    // right merely because the second answer overwrote the first, so the count is checked too.
    QCOMPARE(images.sizeQuestions, 1);
    QTRY_VERIFY(!painter.greyMappingEnabled);
}

void TestMeshLoaderProxy::cadSuffixesSayWhy()
{
    MyMessageDialog* dialog = MyMessageDialog::getInstance();
    dialog->setVisible(false);
    MeshLoaderBase* cad = CADFormatMesh::getInstance();
    // The loader is called directly, without the registry's check for the file, so the path need
    // not exist. It refuses with a message naming the suffix.
    QCOMPARE(cad->load("/tmp/part.step", nullptr), MeshLoaderBase::errInvalid);
    QTRY_VERIFY(dialog->getVisible());
    QVERIFY(dialog->getMessage().contains("step"));
}

void TestMeshLoaderProxy::versionText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("version");
    QTest::newRow("four parts") << "V1.2.3.4" << 0x01020304u;
    QTest::newRow("one part") << "V5" << 0x05000000u;
    QTest::newRow("lower v, two parts") << "v1.2" << 0x01020000u;
    // A part is added without being cut to eight bits: 300 is 256 + 44, so the 256 carries into
    // the first part and the result, 0x022C0000, reads as 2.44. A text that does not begin with V
    // or v gives 0.
    QTest::newRow("part above 255 carries") << "V1.300" << (1u << 24) + (300u << 16);
    QTest::newRow("other letter") << "X1.2" << 0u;
    QTest::newRow("not a number counts 0") << "V1.a.3" << 0x01000300u;
}

void TestMeshLoaderProxy::versionText()
{
    QFETCH(QString, text);
    QFETCH(quint32, version);
    QCOMPARE(MeshLoaderBase::versionFromString(text), version);
    // The way back writes all four parts in decimal: 0x0A0B0C0D becomes V10.11.12.13.
    QCOMPARE(MeshLoaderBase::versionToString(0x0A0B0C0Du), QString("V10.11.12.13"));
}

QTEST_MAIN(TestMeshLoaderProxy)
#include "tst_MeshLoaderProxy.moc"

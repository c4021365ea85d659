/*
 * Drives the one shared list through its public calls and compares what it reports with the fields
 * of the scene's models and the view's current model. Boxes go into the scene first and get their
 * rows when doSyncWithModelset() runs, so a box added after that call is in the scene but not in
 * the list. The list, settings, message box and view state are singletons that outlive a test;
 * init() resets only part of them, and some tests put back what they changed. Three tests run a
 * second thread that reads or writes model colours as a frame would, while the main thread changes
 * the list.
 */
#include "../settings/support/SettingsFixture.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ViewStatePort.h"
#include "io/MyFileDialog.h"
#include "scene/LoadedFileListModel.h"
#include "settings/ConfigSet.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"
#include "supportmode/SupportSet.h"
#include "tools/ToolsProxy.h"
#include "ui/MyMessageDialog.h"
#include "view/render/RenderInputs.h"
#include "view/render/RenderViewState.h"
#include "view/support/ViewScene.h"
#include "view/WindowOpPara.h"

#include <QAbstractItemModelTester>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>

// The loaded-model list: in step with the scene, selection and select-all,
// visibility, colours, deletion and the project prompts.
class tst_LoadedFileListModel : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this once, then init() before every test and every data row, and runs the tests
    // in the order they are declared.
    void initTestCase();
    void init();
    void syncMakesTheLastNewRowCurrent();
    void newModelsArriveSelectedAndColoured();
    void selectingTheSameValueChangesNothing();
    void hiddenRowsAndSelectAll();
    void currentIndexWhileAllAreSelected();
    void selectAllIsRemembered();
    void invertSelection();
    void selectionIsReadForTheColourWhileItChanges();
    void frameKeepsTheSynchronisedCurrentModel();
    void deletingTheLastRow();
    void deletingTheOnlyRow();
    void deleteSelectedKeepsUnlistedModels();
    void visibilityBackup();
    void colours();
    void selectedColourChangeMeetsAFrameRestoringColours();
    void temporaryColours();
    void supportColour();
    void renameAndCheck();
    void hoverPostedBySerial_data();
    void hoverPostedBySerial();
    void renamedNameIsTakenByTheScene();
    void openOnAnEmptySceneLoadsAtOnce();
    void openWithoutChangesReplacesTheScene();
    void cancelRunsNothing();

private:
    // The singleton, not owned here. Selection, hover and current row carry over from one test to
    // the next unless something resets them.
    LoadedFileListModel* list = nullptr;
    // Titles of the file dialogs asked for since init(); its size tells how often the program went
    // on to choose a file.
    QStringList opened;
    SettingsFixture fixture;
};

void tst_LoadedFileListModel::initTestCase()
{
    fixture.freshStore();
    list = LoadedFileListModel::getInstance();
    // Stays attached for the whole run, so a row inserted, removed or changed without the matching
    // model signals fails whichever test is running at that moment.
    new QAbstractItemModelTester(list, QAbstractItemModelTester::FailureReportingMode::QtTest, this);
    // Stands in for the real dialog, which would block the run. It notes the title and returns a
    // default answer, so no project is loaded after it.
    MyFileDialog::getInstance()->dialogRunner = [this](const MyFileDialog::Request& request) {
        opened << request.title;
        return MyFileDialog::Answer{};
    };
}

void tst_LoadedFileListModel::init()
{
    viewscene::clear();
    // Select-all left on by an earlier test would make the next test's models arrive selected.
    list->setSelectAll(false);
    opened.clear();
}

void tst_LoadedFileListModel::syncMakesTheLastNewRowCurrent()
{
    viewscene::addBox(QVector3D(10, 10, 10), "a.stl");
    Model* b = viewscene::addBox(QVector3D(10, 10, 10), "b.stl");
    list->doSyncWithModelset();
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->getCurrentIndex(), 1);
    QCOMPARE(WindowOpPara::getInstance()->currentModel, b);
    QCOMPARE(list->data(list->index(1), LoadedFileListModel::FileNameRole).toString(), b->_m_displayName);
    QCOMPARE(list->data(list->index(1), LoadedFileListModel::ModelDataRole).toString(), b->_m_displayName);
    // A model that left the scene loses its row.
    b->markDeleted();
    list->doSyncWithModelset();
    QCOMPARE(list->rowCount(), 1);
}

void tst_LoadedFileListModel::newModelsArriveSelectedAndColoured()
{
    // Set before the model exists: the sync has to apply it to the row it adds.
    list->setSelectAll(true);
    Model* model = viewscene::addBox();
    list->doSyncWithModelset();
    QVERIFY(model->_m_selected);
    QCOMPARE(model->_m_colour.load(), list->selectedModelColor);
    QCOMPARE(model->_m_baseColour, list->selectedModelColor);
    // QColor built from a QRgb ignores the alpha bits, so a colour stored as plain RRGGBB still
    // compares equal to an opaque one.
    QCOMPARE(list->getModelColor(0), QColor(QRgb(list->selectedModelColor)));
    // A row outside the list gives white instead of failing.
    QCOMPARE(list->getModelColor(-1), QColor("#ffffff"));
}

void tst_LoadedFileListModel::selectingTheSameValueChangesNothing()
{
    viewscene::addBox();
    list->doSyncWithModelset();
    // The spies start after the sync, so the signals of the row's arrival are not counted.
    QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
    QSignalSpy counted(list, &LoadedFileListModel::selectedModelNumber_Notify);
    // The row arrived unselected, because init() turned select-all off. Setting false again must
    // send neither signal.
    list->setModelSelected(0, false);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(counted.count(), 0);
    list->setModelSelected(0, true);
    QCOMPARE(counted.count(), 1);
    QVERIFY(ModelSet::getInstance()->modelAt(0)->_m_listSelected);
}

void tst_LoadedFileListModel::hiddenRowsAndSelectAll()
{
    for (int i = 0; i < 3; ++i)
        viewscene::addBox();
    list->doSyncWithModelset();
    list->setSelectAll(true);
    list->setModelVisible(2, false);
    QVERIFY(list->getSelectAll());
    // The hidden row counts neither way.
    list->setModelSelected(2, false);
    QVERIFY(list->getSelectAll());
    // Three rows are selected and row 2 is then hidden and deselected, which leaves rows 0 and 1
    // in the count.
    QCOMPARE(list->getSelectedModelNumber(), 2);
    // Created only now, so the single signal counted is the one from deselecting a visible row.
    QSignalSpy all(list, &LoadedFileListModel::bSelectAll_Notify);
    list->setModelSelected(0, false);
    QVERIFY(!list->getSelectAll());
    QCOMPARE(all.count(), 1);
}

void tst_LoadedFileListModel::currentIndexWhileAllAreSelected()
{
    viewscene::addBox();
    viewscene::addBox();
    list->doSyncWithModelset();
    list->setCurrentIndex(0);
    const QString name = list->getCurrentModelName();
    list->setSelectAll(true);
    // With select-all on, the getter reports -1 as no single row is current, while the
    // currentIndex field and the current name keep row 0 underneath.
    QCOMPARE(list->getCurrentIndex(), -1);
    QCOMPARE(list->getCurrentModelName(), name);
    QCOMPARE(list->currentIndex, 0);
}

void tst_LoadedFileListModel::selectAllIsRemembered()
{
    list->setSelectAll(true);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("bSelectAll"), QStringLiteral("1"));
    // Choosing a single row also ends select-all, and the stored setting has to follow, not just
    // the flag in memory.
    list->onlyCurrModelSelected(0);
    QCOMPARE(ConfigSet::getInstance()->getGlobalConfParaS("bSelectAll"), QStringLiteral("0"));
}

void tst_LoadedFileListModel::invertSelection()
{
    Model* a = viewscene::addBox();
    Model* b = viewscene::addBox();
    list->doSyncWithModelset();
    list->setModelSelected(0, true);
    list->doOperation("reverseSelect");
    QVERIFY(!a->_m_selected && b->_m_selected);
    QVERIFY(!list->modelIsSelected(0) && list->modelIsSelected(1));
    // One of two rows is selected before and after, so the count alone would not show that the
    // selection had moved; the checks on each row do.
    QCOMPARE(list->getSelectedModelNumber(), 1);
    QVERIFY(list->judgeModelHasSelect());
}

// The render pass takes a model's colour from the selection in the middle of
// a frame, on its own thread, while the list's select-all and the user's
// Ctrl-clicks change it: every colour it reads is one of the two looks.
void tst_LoadedFileListModel::selectionIsReadForTheColourWhileItChanges()
{
    Model* model = viewscene::addBox();
    list->doSyncWithModelset();
    // Both looks are taken before the thread starts, while nothing changes, and serve as the only
    // values it may read.
    const QVector3D plain = RenderInputs::modelColour(model);
    list->setModelSelected(0, true);
    const QVector3D selected = RenderInputs::modelColour(model);
    QVERIFY(plain != selected);
    std::atomic<bool> stop{false};
    // The thread counts instead of checking: a QCOMPARE in there would merely return from the
    // lambda. The count is checked after the join.
    std::atomic<int> odd{0};
    std::thread frames([&] {
        while (!stop) {
            const QVector3D colour = RenderInputs::modelColour(model);
            if (colour != plain && colour != selected)
                ++odd;
        }
    });
    // Select-all goes on in even rounds and off in odd ones, and each round toggles the same row
    // 25 times, 500 toggles in all.
    for (int round = 0; round < 20; ++round) {
        list->setSelectAll(round % 2 == 0);
        for (int click = 0; click < 25; ++click)
            list->reverseModelSelected(0);
    }
    // No check that can return early stands between starting the thread and joining it: destroying
    // a std::thread that is still joinable ends the program.
    stop = true;
    frames.join();
    QCOMPARE(odd.load(), 0);
}

// A frame colours the models by the current model the view's
// synchronisation found, while the user's clicks in the list make another
// one current and the list puts the colours back.
void tst_LoadedFileListModel::frameKeepsTheSynchronisedCurrentModel()
{
    Model* first = viewscene::addBox();
    viewscene::addBox();
    list->doSyncWithModelset();
    list->setCurrentIndex(0);
    // The look of a model without its own colour follows the current model.
    first->_m_colour = first->_m_baseColour = 0;
    RenderViewState* state = RenderViewState::getInstance();
    // The frame's own copy of the current model. It is written before the thread starts and not
    // touched again until the thread has been joined.
    state->currentModel = WindowOpPara::getInstance()->currentModel;
    QCOMPARE(state->currentModel, first);
    const QVector3D current = RenderInputs::modelColour(first);
    std::atomic<bool> drawing{false};
    std::atomic<bool> stop{false};
    std::atomic<int> otherLooks{0};
    std::thread frames([&] {
        while (!stop) {
            if (RenderInputs::modelColour(first) != current)
                ++otherLooks;
            drawing = true;
        }
    });
    // Waits until the thread has read at least one colour; otherwise the clicks could all be over
    // before it runs, and the test would pass without any overlap.
    while (!drawing)
        QThread::yieldCurrentThread();
    // Even clicks make row 1 current and odd ones row 0, so the list's current model keeps leaving
    // the one the frame holds.
    for (int click = 0; click < 500; ++click) {
        list->setCurrentIndex(click % 2 == 0 ? 1 : 0);
        list->restoreModelColor(false);
    }
    stop = true;
    frames.join();
    // Cleared before the check, so it happens on failure too: this state is shared, and the next
    // init() clears the scene the model belongs to.
    state->currentModel = nullptr;
    QCOMPARE(otherLooks.load(), 0);
}

void tst_LoadedFileListModel::deletingTheLastRow()
{
    for (int i = 0; i < 3; ++i)
        viewscene::addBox();
    list->doSyncWithModelset();
    // After the sync the last new row, index 2, is current. Deleting it must move the current row
    // to 1, the new last one, in the list and the view alike.
    const QString last = list->getCurrentModelName();
    list->deleteModelbyUniqueName(last);
    QCOMPARE(list->rowCount(), 2);
    QCOMPARE(list->getCurrentIndex(), 1);
    QCOMPARE(ModelSet::getInstance()->count(), 2);
    QCOMPARE(WindowOpPara::getInstance()->currentModel, ModelSet::getInstance()->modelAt(1));
}

void tst_LoadedFileListModel::deletingTheOnlyRow()
{
    viewscene::addBox();
    list->doSyncWithModelset();
    list->deleteModelByIndex(0);
    QCOMPARE(list->rowCount(), 0);
    // An empty list reports index 0, not -1, so emptiness has to be read from rowCount() or from
    // the null current model.
    QCOMPARE(list->getCurrentIndex(), 0);
    QVERIFY(!WindowOpPara::getInstance()->currentModel);
    // There is no row 5; the call has to return without touching anything.
    list->deleteModelByIndex(5);
}

void tst_LoadedFileListModel::deleteSelectedKeepsUnlistedModels()
{
    viewscene::addBox();
    viewscene::addBox();
    list->doSyncWithModelset();
    // Added after the sync, so it has no row. Its own selected flag, set below, must not be enough
    // to get it deleted.
    Model* unlisted = viewscene::addBox();
    list->setModelSelected(0, true);
    unlisted->_m_selected = true;
    list->deleteSelectedModel(true);
    QCOMPARE(list->rowCount(), 1);
    QVERIFY(ModelSet::getInstance()->contains(unlisted));
    // Three models less the one selected row. The row count of 1 also shows that the deletion did
    // not list the third model.
    QCOMPARE(ModelSet::getInstance()->count(), 2);
}

void tst_LoadedFileListModel::visibilityBackup()
{
    for (int i = 0; i < 3; ++i)
        viewscene::addBox();
    list->doSyncWithModelset();
    list->setModelSelected(1, true);
    // Hides the models that are not selected and remembers what was visible before.
    list->backVisible();
    QVERIFY(!ModelSet::getInstance()->modelAt(0)->_m_visible);
    QVERIFY(ModelSet::getInstance()->modelAt(1)->_m_visible);
    // A row goes between the backup and the restore, so the restore must cope with remembering a
    // model that is no longer there.
    list->deleteModelByIndex(2);
    list->restoreVisible();
    QVERIFY(ModelSet::getInstance()->modelAt(0)->_m_visible);
    QCOMPARE(list->rowCount(), 2);
}

void tst_LoadedFileListModel::colours()
{
    viewscene::addBox();
    viewscene::addBox();
    list->doSyncWithModelset();
    QSignalSpy redraw(WindowOpPara::getInstance(), &WindowOpPara::updateRequestSig);
    list->setModelColor(0, QColor("#102030"));
    QCOMPARE(ModelSet::getInstance()->modelAt(0)->_m_colour.load(), 0x102030u);
    QCOMPARE(ModelSet::getInstance()->modelAt(0)->_m_baseColour, 0x102030u);
    QCOMPARE(redraw.count(), 1);
    // Model 0 now has a colour of its own, while model 1 still shows the selected colour. Only
    // model 1 may follow the change of the setting.
    ConfigSet::getInstance()->setGlobalConfParaS("selectedModelColor", "aabbcc");
    list->updateSelectedModelColor();
    QCOMPARE(ModelSet::getInstance()->modelAt(1)->_m_colour.load(), 0xaabbccu);
    QCOMPARE(list->getModelColor(1), QColor("#aabbcc"));
    QCOMPARE(list->getModelColor(0), QColor("#102030"));
    list->doOperation("autocolor");
    // The colour picked is left open; list and model just have to agree. rgb() carries alpha in
    // its top byte, so 0xff102030 is masked to 0x102030 before comparing.
    QCOMPARE(ModelSet::getInstance()->modelAt(0)->_m_colour.load(), list->getModelColor(0).rgb() & 0xffffffu);
}

// A frame after a deletion gives every model its base colour back, under
// the render mutex, while the settings change the colour of the models
// shown in the selected one: no model may keep the colour of an earlier
// round.
void tst_LoadedFileListModel::selectedColourChangeMeetsAFrameRestoringColours()
{
    for (int i = 0; i < 3; ++i)
        viewscene::addBox();
    list->doSyncWithModelset();
    std::atomic<bool> stop{false};
    std::thread frames([&] {
        while (!stop) {
            {
                // Held over the whole loop. A frame that read a base colour before an update and
                // wrote it back afterwards would leave that model one round behind.
                QMutexLocker frame(&ViewStatePort::renderMutex());
                for (Model* model : ModelSet::getInstance()->models())
                    model->_m_colour = model->_m_baseColour;
            }
            // Outside the lock, so the main thread gets a chance to take the mutex.
            std::this_thread::yield();
        }
    });
    const QStringList colours{"aabbcc", "ccbbaa"};
    // The last round is 59, and 59 % 2 is 1, so every model must end with "ccbbaa" as both its
    // base and its shown colour.
    for (int round = 0; round < 60; ++round) {
        ConfigSet::getInstance()->setGlobalConfParaS("selectedModelColor", colours.at(round % 2));
        list->updateSelectedModelColor();
    }
    stop = true;
    frames.join();
    for (const Model* model : ModelSet::getInstance()->models()) {
        QCOMPARE(model->_m_baseColour, 0xccbbaau);
        QCOMPARE(model->_m_colour.load(), 0xccbbaau);
    }
}

void tst_LoadedFileListModel::temporaryColours()
{
    Model* a = viewscene::addBox();
    Model* b = viewscene::addBox();
    list->doSyncWithModelset();
    const quint32 own = a->_m_baseColour;
    // A temporary colour changes only what is shown. The base colour stays, and it is what
    // getModelColor() reports and restoreModelColor() returns to.
    list->setModelColorTemporary(0, "#ff0000");
    list->setModelColorTemporary(1, "#00ff00", false, false);
    QCOMPARE(a->_m_colour.load(), 0xff0000u);
    QCOMPARE(b->_m_colour.load(), 0x00ff00u);
    // Neither model was selected before; the temporary colour selects them, and restoring drops
    // that again.
    QVERIFY(a->_m_selected && b->_m_selected);
    QCOMPARE(list->getModelColor(0), QColor(QRgb(own)));
    list->restoreModelColor();
    QCOMPARE(a->_m_colour.load(), own);
    QVERIFY(!a->_m_selected);
    // Eight digits are read as AARRGGBB, so this is opaque red, and the model keeps it without the
    // alpha as 0xff0000.
    list->applyModelColor(b, QColor("#ffff0000"));
    QCOMPARE(b->_m_colour.load(), 0xff0000u);
}

void tst_LoadedFileListModel::supportColour()
{
    // No sync here: the support colour must reach the parts of a model that has no row.
    Model* model = viewscene::addBox();
    SupportPart* part = viewscene::addSupportCube(model, 1);
    ConfigSet::getInstance()->setGlobalConfParaS("supportColor", "ff8000");
    list->updateSupportColor();
    QCOMPARE(part->color[0], 1.0f);
    // The middle byte of "ff8000" is 0x80, or 128, which gives 128 / 255, about 0.502; ff gives 1
    // and 00 gives 0.
    QCOMPARE(part->color[1], float(128 / 255.0));
    QCOMPARE(part->color[2], 0.0f);
    QVERIFY(part->dirty);
}

void tst_LoadedFileListModel::hoverPostedBySerial_data()
{
    QTest::addColumn<QString>("posted");
    QTest::addColumn<int>("hoverRow");
    QTest::newRow("a listed model") << "second" << 1;
    // Hover starts at row 0, so 0 here means the late post was ignored, whereas -1 would mean it
    // had cleared the hover.
    QTest::newRow("a model gone since the pick") << "gone" << 0;
    QTest::newRow("no model") << "none" << -1;
}

// The render pass posts the picked model by its serial; the model may have
// left the scene before the post is taken.
void tst_LoadedFileListModel::hoverPostedBySerial()
{
    QFETCH(QString, posted);
    QFETCH(int, hoverRow);
    viewscene::addBox(QVector3D(10, 10, 10), "first.stl");
    Model* second = viewscene::addBox(QVector3D(10, 10, 10), "second.stl");
    list->doSyncWithModelset();
    list->setHoverIndex(0);
    // Serial 0 is posted for "no model" and must clear the hover.
    quint64 serial = 0;
    if (posted == "second") {
        serial = second->_m_serial;
    } else if (posted == "gone") {
        Model* gone = viewscene::addBox(QVector3D(10, 10, 10), "gone.stl");
        serial = gone->_m_serial;
        // After removeModel() the test owns the model and deletes it. Only the number is posted,
        // so nothing points to freed memory when the call is delivered.
        ModelSet::getInstance()->removeModel(gone);
        delete gone;
    }
    // Looked up by name at run time, so the name and the quint64 argument must match the list's
    // method. Being queued, it does not run until processEvents().
    QMetaObject::invokeMethod(list, "setHoverModelBySerial", Qt::QueuedConnection, Q_ARG(quint64, serial));
    QCoreApplication::processEvents();
    QCOMPARE(list->getHoverIndex(), hoverRow);
    list->setHoverIndex(-1);
}

void tst_LoadedFileListModel::renameAndCheck()
{
    viewscene::addBox(QVector3D(1, 1, 1), "a.stl");
    viewscene::addBox(QVector3D(1, 1, 1), "b.stl");
    list->doSyncWithModelset();
    const QString first = list->data(list->index(0), LoadedFileListModel::FileNameRole).toString();
    // Row 1 is current after the sync. Its own name is accepted, but the name of row 0 is refused.
    QVERIFY(list->checkRename(list->getCurrentModelName()));
    QVERIFY(!list->checkRename(first));
    list->setCurrentModelName("renamed");
    QCOMPARE(ModelSet::getInstance()->modelAt(1)->_m_displayName, QStringLiteral("renamed"));
    QCOMPARE(list->getCurrentModelName(), QStringLiteral("renamed"));
}

// A name given in the list is the model's for the scene's naming too: the
// next model loaded from that file takes the number after it, never the
// same name, and the name the model left is free again.
void tst_LoadedFileListModel::renamedNameIsTakenByTheScene()
{
    ModelSet* scene = ModelSet::getInstance();
    viewscene::addBox(QVector3D(1, 1, 1), "a.stl");
    list->doSyncWithModelset();
    const QString before = list->getCurrentModelName();
    QCOMPARE(scene->uniqueName("/models/a.stl"), QStringLiteral("a.stl #1"));
    list->setCurrentModelName("c.stl #4");
    // Numbering goes on from the highest number in use, 4, although lower ones are free for this
    // name.
    QCOMPARE(scene->uniqueName("/models/c.stl"), QStringLiteral("c.stl #5"));
    // The rename left no model with this file's name, so numbering starts again at 0.
    QCOMPARE(scene->uniqueName("/models/a.stl"), QStringLiteral("a.stl #0"));
    QVERIFY(before.startsWith(QLatin1String("a.stl #")));
}

void tst_LoadedFileListModel::openOnAnEmptySceneLoadsAtOnce()
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    // The box is shared and may still be showing from an earlier test.
    box->setVisible(false);
    list->openProject();
    QCOMPARE(opened.size(), 1);
    QVERIFY(!box->getVisible());
}

void tst_LoadedFileListModel::openWithoutChangesReplacesTheScene()
{
    viewscene::addBox();
    list->doSyncWithModelset();
    ToolsProxy::getInstance()->setProjectModified(false);
    MyMessageDialog* box = MyMessageDialog::getInstance();
    list->openProject();
    QCOMPARE(box->getTitle(), QStringLiteral("Open Project Confirmation"));
    // The answer that goes on without saving: the scene is emptied and the file dialog asked for
    // once. That dialog returns nothing, so the scene stays empty.
    box->reject();
    QCOMPARE(ModelSet::getInstance()->count(), 0);
    QCOMPARE(list->rowCount(), 0);
    QCOMPARE(opened.size(), 1);
    // The flag is shared by the whole program, so the next test finds the project marked as
    // modified again.
    ToolsProxy::getInstance()->setProjectModified(true);
}

void tst_LoadedFileListModel::cancelRunsNothing()
{
    viewscene::addBox();
    list->doSyncWithModelset();
    MyMessageDialog* box = MyMessageDialog::getInstance();
    list->newProject();
    QCOMPARE(box->getType(), QStringLiteral("yesNoCancel"));
    // Closing the box counts as cancel, and the scene keeps its model. The question's handlers
    // stay in place, so reject() below still runs the new project and empties the scene.
    box->closeFun();
    QCOMPARE(ModelSet::getInstance()->count(), 1);
    box->reject();
    QCOMPARE(ModelSet::getInstance()->count(), 0);
    QCOMPARE(list->getCurrentIndex(), 0);
}

QTEST_MAIN(tst_LoadedFileListModel)
#include "tst_LoadedFileListModel.moc"

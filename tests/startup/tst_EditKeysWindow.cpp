#include <QFile>
#include <QKeySequence>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVector3D>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "scene/CurrentModelPara.h"
#include "scene/LoadedFileListModel.h"
#include "settings/CurrentMachinePara.h"
#include "view/WindowOpPara.h"

// The edit keys where the cursor is: in a text field (the Move panel's, the
// model list's name field) Delete, Backspace and Ctrl+A edit the text and
// leave the plate alone; on the view the same Delete takes the chosen
// model away and Ctrl+A chooses every model.
class TestEditKeysWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void editKeysActWhereTheCursorIs_data();
    void editKeysActWhereTheCursorIs();

private:
    QQuickItem* putCursorIn_(const QString& where);
    void chooseOnlyTheFirstModel_();

    ProgramUnderTest program;
};

namespace {

const int kPlateModels = 3;

} // namespace

void TestEditKeysWindow::initTestCase()
{
    const QString sample = QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl");
    QVERIFY(program.start({sample}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitProgressGone());
}

void TestEditKeysWindow::cleanupTestCase()
{
    program.shutdown();
}

// Tops the plate up to its models, the first of them alone chosen and the
// current one.
void TestEditKeysWindow::chooseOnlyTheFirstModel_()
{
    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    while (ProgramUnderTest::liveModels() < kPlateModels) {
        // Counted as the plate shows them: a model a Delete took away stays
        // in the scene until a frame frees it.
        const int before = ProgramUnderTest::liveModels();
        ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
        program.click(program.item("openButton"));
        QTRY_COMPARE_WITH_TIMEOUT(ProgramUnderTest::liveModels(), before + 1, kWindowWaitMs);
        QVERIFY(program.waitProgressGone());
    }
    QTRY_COMPARE(list->rowCount(), kPlateModels);
    list->setSelectAll(false);
    list->onlyCurrModelSelected(0);
    list->setCurrentIndex(0);
    QTRY_COMPARE(list->getSelectedModelNumber(), 1);
}

// The field the cursor is put in, or null for the view.
QQuickItem* TestEditKeysWindow::putCursorIn_(const QString& where)
{
    QQuickWindow* window = program.window();
    if (where == QLatin1String("view")) {
        // On the plate left of the models: the click gives the view the keys
        // and, once the view has taken it, leaves no model chosen.
        const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
        const float w = float(machine->machineWidth) / 2;
        const QPoint beside = program.project(QVector3D(-w / 2, 0, 0));
        QQuickItem* view = program.item("sceneView");
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, beside);
        const LoadedFileListModel* list = LoadedFileListModel::getInstance();
        if (!QTest::qWaitFor([view, list] { return view->hasActiveFocus() && list->getSelectedModelNumber() == 0; },
                             kWindowWaitMs))
            QTest::qFail("the view did not take the click", __FILE__, __LINE__);
        chooseOnlyTheFirstModel_();
        return nullptr;
    }
    QQuickItem* field = nullptr;
    if (where == QLatin1String("moveX")) {
        program.click(program.item("moveButton"));
        field = program.input(where);
        if (!QTest::qWaitFor([field] { return field && field->isVisible(); }, kWindowWaitMs)) {
            QTest::qFail("the Move panel did not open", __FILE__, __LINE__);
            return nullptr;
        }
        program.click(field);
    } else {
        // A double click on the row's name starts its renaming.
        field = program.item(where);
        if (!field) {
            QTest::qFail(qPrintable(where + QStringLiteral(" not found")), __FILE__, __LINE__);
            return nullptr;
        }
        const QPoint at = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
    }
    if (!QTest::qWaitFor([field] { return field->isVisible() && field->hasActiveFocus(); }, kWindowWaitMs))
        QTest::qFail("the field did not take the cursor", __FILE__, __LINE__);
    return field;
}

void TestEditKeysWindow::editKeysActWhereTheCursorIs_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("keys");
    // What the plate holds and how many of its models are chosen after.
    QTest::addColumn<int>("modelsAfter");
    QTest::addColumn<int>("chosenAfter");
    QTest::newRow("Delete, Move panel field") << "moveX" << "Delete" << kPlateModels << 1;
    QTest::newRow("Backspace, Move panel field") << "moveX" << "Backspace" << kPlateModels << 1;
    QTest::newRow("Ctrl+A, Move panel field") << "moveX" << "Ctrl+A" << kPlateModels << 1;
    QTest::newRow("Delete, model name field") << "modelRename_1" << "Delete" << kPlateModels << 1;
    QTest::newRow("Delete twice, model name field") << "modelRename_1" << "Delete,Delete" << kPlateModels << 1;
    QTest::newRow("Backspace, model name field") << "modelRename_1" << "Backspace" << kPlateModels << 1;
    QTest::newRow("Ctrl+A, model name field") << "modelRename_1" << "Ctrl+A" << kPlateModels << 1;
    QTest::newRow("Ctrl+A, view") << "view" << "Ctrl+A" << kPlateModels << kPlateModels;
    QTest::newRow("Delete, view") << "view" << "Delete" << kPlateModels - 1 << 0;
}

void TestEditKeysWindow::editKeysActWhereTheCursorIs()
{
    QFETCH(QString, where);
    QFETCH(QString, keys);
    QFETCH(int, modelsAfter);
    QFETCH(int, chosenAfter);
    QVERIFY(program.backOnPlate());
    chooseOnlyTheFirstModel_();
    QQuickItem* field = putCursorIn_(where);
    QVERIFY(!QTest::currentTestFailed());
    if (field)
        chooseOnlyTheFirstModel_();
    const QString textBefore = field ? field->property("text").toString() : QString();

    QQuickWindow* window = program.window();
    for (const QString& key : keys.split(','))
        QTest::keySequence(window, QKeySequence(key));
    QVERIFY(program.waitIdle());
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("edit-keys-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));

    LoadedFileListModel* list = LoadedFileListModel::getInstance();
    QCOMPARE(ProgramUnderTest::liveModels(), modelsAfter);
    QTRY_COMPARE(list->rowCount(), modelsAfter);
    QTRY_COMPARE(list->getSelectedModelNumber(), chosenAfter);
    if (field) {
        QVERIFY(field->hasActiveFocus());
        if (keys == QLatin1String("Ctrl+A"))
            QCOMPARE(field->property("selectedText").toString(), field->property("text").toString());
        // The field is left as it was: the name field with Escape, the
        // position with its old value confirmed.
        if (where == QLatin1String("moveX"))
            program.retype(textBefore);
        else
            QTest::keyClick(window, Qt::Key_Escape);
        field->setFocus(false);
        QTRY_VERIFY(!field->hasActiveFocus());
        CurrentModelPara::getInstance()->setToolVisible(QStringLiteral("none"));
    }
}

QTEST_MAIN(TestEditKeysWindow)
#include "tst_EditKeysWindow.moc"

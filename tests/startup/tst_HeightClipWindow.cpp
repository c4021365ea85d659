/*
 * Drives one running program through a table of ways to cut the view by height and then leave the
 * place where the cut was made. For each row, init brings the program back to the plate, the test
 * sets a cut through cutAtLayer_, takes the row's road, and polls wholeHeightShown_ until the full
 * range is back. The program and its models live on from row to row, so a row inherits whatever
 * the last one left: support mode, a further model, or a half-finished road. The cut is made by
 * mouse and keys and read back from WindowOpPara.
 */
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "ui/MyMessageDialog.h"
#include "view/WindowOpPara.h"

// The height bar's cut as a user leaves it behind: set in the layer preview
// or on the plate, it is gone after Back, in support mode (where the bar is
// hidden), in a new project and for a newly opened model, so no model is
// ever cut at a height nothing shows.
class TestHeightClipWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void cutEndsWhereItsBarDoes_data();
    void cutEndsWhereItsBarDoes();

private:
    void openModel_();
    void cutAtLayer_(int layer, bool inPreview);
    bool wholeHeightShown_() const;

    ProgramUnderTest program;
};

void TestHeightClipWindow::initTestCase()
{
    QVERIFY(program.start({QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl")}));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
}

void TestHeightClipWindow::cleanupTestCase()
{
    program.shutdown();
}

// Each road starts on the plate, out of support mode, with a model.
void TestHeightClipWindow::init()
{
    WindowOpPara* view = WindowOpPara::getInstance();
    // Passing rows have already left the preview; this catches one that broke off before its Back
    // click.
    if (view->uiMode == QLatin1String("preview")) {
        program.click(program.item("backButton"));
        QTRY_COMPARE(view->uiMode, QStringLiteral("model"));
    }
    // The same menu item turns support mode on in the test and off here, so it may be chosen only
    // while the mode is on.
    if (view->isSupportMode) {
        program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
        QTRY_VERIFY(!view->isSupportMode);
    }
    QVERIFY(program.waitProgressGone());
    if (ModelSet::getInstance()->count() == 0)
        openModel_();
}

// Adds the sample to whatever is on the plate and waits for one model more than before, so it
// works on an empty plate and beside other models. The dialog's answer must be set before the
// click that asks for it.
void TestHeightClipWindow::openModel_()
{
    const int before = ProgramUnderTest::liveModels();
    ProgramUnderTest::answerFileDialogWith(QStringLiteral(VOLMIRAX_FIXTURES "/sample.stl"));
    program.click(program.item("openButton"));
    QVERIFY(program.waitForModels(before + 1));
    QVERIFY(program.waitProgressGone());
}

// Cuts the view at the layer as a user does: with the preview's layer
// slider (a click near the layer, then the arrow keys), or on the plate by
// typing the layer into the height bar.
void TestHeightClipWindow::cutAtLayer_(int layer, bool inPreview)
{
    WindowOpPara* view = WindowOpPara::getInstance();
    if (inPreview) {
        QQuickItem* slider = program.item("layerSlider");
        QVERIFY(slider);
        // More layers than the wanted one also keeps count - 1, the divisor below, above zero.
        QTRY_VERIFY(slider->isVisible() && slider->property("layerCount").toInt() > layer);
        const int count = slider->property("layerCount").toInt();
        const double top = slider->property("topPadding").toDouble();
        const double span = slider->property("availableHeight").toDouble();
        // Layer 1 is at the bottom of the groove and the last layer at the top, while y grows
        // downwards. With 101 layers, layer 19 gives 18 / 100 = 0.18, so the click lands 82% of
        // the way down the span.
        const QPointF at(slider->width() / 2, top + span * (1.0 - double(layer - 1) / (count - 1)));
        QTest::mouseClick(program.window(), Qt::LeftButton, Qt::NoModifier, slider->mapToScene(at).toPoint());
        // The click may land some layers off, so the shown layer is read again before each key: 17
        // shown for 19 wanted sends Up. The limit ends the loop if the slider stops following, and
        // the comparison after it then fails.
        for (int tries = 0; tries < 2 * count; ++tries) {
            const int shown = slider->property("shownLayer").toInt();
            if (shown == layer)
                break;
            QTest::keyClick(program.window(), shown < layer ? Qt::Key_Up : Qt::Key_Down);
        }
        QTRY_COMPARE(slider->property("shownLayer").toInt(), layer);
    } else {
        QQuickItem* bar = program.item("visibleHeightBar");
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible());
        program.typeInto(program.input("topLayerField"), QString::number(layer));
    }
    // Proves there is a cut to lose, or the later check would pass for nothing. The rows' layers
    // must therefore lie in the lower half of the visible range.
    QTRY_VERIFY(view->topVisibleHeight_Ratio < 0.5);
    QVERIFY(view->topVisibleHeight > 0.0f && view->topVisibleHeight < view->maxVisibleHeight);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("height-cut-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
}

// Ratios and heights are checked apart: a top height left over from a lower range fails here even
// when its ratio reads 1.0.
bool TestHeightClipWindow::wholeHeightShown_() const
{
    const WindowOpPara* view = WindowOpPara::getInstance();
    return view->topVisibleHeight_Ratio == 1.0 && view->bottomVisibleHeight_Ratio == 0.0
           && view->topVisibleHeight >= view->maxVisibleHeight && view->bottomVisibleHeight <= 0.0f;
}

void TestHeightClipWindow::cutEndsWhereItsBarDoes_data()
{
    QTest::addColumn<bool>("inPreview");
    QTest::addColumn<int>("layer");
    QTest::addColumn<QString>("then");
    // "back" has no branch in the test, as each preview row clicks Back anyway. Any other word
    // here must match a branch there, or its step is silently left out.
    QTest::newRow("preview at 19, Back") << true << 19 << "back";
    QTest::newRow("preview at 7, Back, Auto support") << true << 7 << "autoSupport";
    QTest::newRow("preview at 19, Back, New project") << true << 19 << "newProject";
    QTest::newRow("plate at 19, support mode") << false << 19 << "supportMode";
    QTest::newRow("plate at 12, New project") << false << 12 << "newProject";
    QTest::newRow("plate at 5, another model") << false << 5 << "openModel";
}

void TestHeightClipWindow::cutEndsWhereItsBarDoes()
{
    QFETCH(bool, inPreview);
    QFETCH(int, layer);
    QFETCH(QString, then);
    WindowOpPara* view = WindowOpPara::getInstance();
    if (inPreview) {
        program.slice();
        QVERIFY(program.waitIdle());
    }
    cutAtLayer_(layer, inPreview);
    if (inPreview) {
        program.click(program.item("backButton"));
        QTRY_COMPARE(view->uiMode, QStringLiteral("model"));
    }
    if (then == QLatin1String("supportMode")) {
        program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("supportModeItem"));
        QTRY_VERIFY(view->isSupportMode);
    } else if (then == QLatin1String("autoSupport")) {
        program.chooseFromMenu(QStringLiteral("supportsMenu"), QStringLiteral("autoSupportItem"));
        QTRY_VERIFY(view->isSupportMode);
        QVERIFY(program.waitProgressGone());
    } else if (then == QLatin1String("newProject")) {
        program.chooseFromMenu(QStringLiteral("fileMenu"), QStringLiteral("newProjectItem"));
        MyMessageDialog* box = MyMessageDialog::getInstance();
        QTRY_VERIFY(box->getVisible());
        // The message box is a window of its own, so its button is looked up in that window's
        // tree, once it is exposed and can take the click.
        auto* boxWindow = program.window()->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
        QVERIFY(boxWindow);
        QVERIFY(QTest::qWaitForWindowExposed(boxWindow, kPatientWaitMs));
        program.click(ProgramUnderTest::findInTree(boxWindow->contentItem(), "messageNo"));
        // The plate has to be empty before openModel_ counts the models, or it would wait for a
        // number that includes those about to go.
        QTRY_COMPARE(ModelSet::getInstance()->count(), 0);
        openModel_();
    } else if (then == QLatin1String("openModel")) {
        openModel_();
    }
    QTRY_VERIFY2(wholeHeightShown_(), qPrintable(QStringLiteral("top %1 (ratio %2), bottom %3, range %4")
                                                      .arg(view->topVisibleHeight)
                                                      .arg(view->topVisibleHeight_Ratio)
                                                      .arg(view->bottomVisibleHeight)
                                                      .arg(view->maxVisibleHeight)));
    QQuickItem* bar = program.item("visibleHeightBar");
    QVERIFY(bar);
    // Rows ending in support mode, by "supportMode" or "autoSupport", expect the bar hidden; the
    // others expect it back in view.
    QCOMPARE(bar->isVisible(), !view->isSupportMode);
    QVERIFY(program.frames(2));
    program.shot(QStringLiteral("height-clip-%1.png").arg(QTest::currentDataTag()).replace(' ', '-'));
}

QTEST_MAIN(TestHeightClipWindow)
#include "tst_HeightClipWindow.moc"

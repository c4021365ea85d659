/*
 * Drives the support settings dialog of the running program with clicks and typed text, then
 * checks that the SupportPara singleton and the fields on show agree. One program and one dialog
 * serve the whole run: menuOpensTheDialog finds the window, and the slots after it work on that
 * pointer. Values carry over from slot to slot, so the order of the slots is part of the test.
 * Input passes through the event loop, which is why most results are polled with the QTRY macros
 * instead of being read once.
 */
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "settings/ConfigSet.h"
#include "support/SupportPara.h"

#include <cmath>
#include <functional>

// The support settings as a user meets them in the program: opened from the
// top bar's menu, a size typed into the dialog, the sizes exported to a file
// and imported back.
class TestSupportSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order declared here. Two places depend on it: dialog is null
    // until menuOpensTheDialog has run, and exportedSizesImportBack expects the middle diameter of
    // 1.6 that typedSizesAreTakenOrRefused leaves behind.
    void initTestCase();
    void menuOpensTheDialog();
    void typedSizesAreTakenOrRefused();
    void exportedSizesImportBack();
    void pagesSetShapesSizesAndSwitches();
    void currentProfileIsRenamed();
    void resetsRestoreThePresetValues();
    void sizeTypedWithoutEnterCountsOnClose();

private:
    // Opens the combo box and clicks the entry that shows text.
    void chooseInCombo_(const char* name, const QString& text);
    // Among the dialog's objects, then among the items of its scene (a
    // Repeater's items have a visual parent only).
    QQuickItem* named_(const char* name) const;
    QQuickItem* sizeInput_(const char* key) const;
    static QQuickWindow* topLevel_(const char* name);
    static void answerWith_(const QString& path);

    ProgramUnderTest program{ProgramUnderTest::NoCheck};
    // Borrowed from the program, not owned. The last test closes the window and opens it again
    // through this same pointer, so closing must hide the dialog and not destroy it.
    QQuickWindow* dialog = nullptr;
};

void TestSupportSettingsWindow::initTestCase()
{
    // When this check fails, Qt Test runs none of the test slots, so they can rely on a started
    // program.
    QVERIFY(program.start());
}

QQuickItem* TestSupportSettingsWindow::named_(const char* name) const
{
    const QString objectName = QString::fromLatin1(name);
    // Reads dialog without a null check, so a test has to verify dialog before it calls this or
    // sizeInput_.
    if (QQuickItem* found = dialog->findChild<QQuickItem*>(objectName))
        return found;
    return ProgramUnderTest::findInTree(dialog->contentItem(), objectName);
}

QQuickItem* TestSupportSettingsWindow::sizeInput_(const char* key) const
{
    QQuickItem* field = dialog->findChild<QQuickItem*>(QString::fromLatin1(key));
    // The name "input" is searched below the field and not in the whole dialog, so the key alone
    // decides which input is found. An unknown key gives null.
    return field ? field->findChild<QQuickItem*>(QStringLiteral("input")) : nullptr;
}

QQuickWindow* TestSupportSettingsWindow::topLevel_(const char* name)
{
    // Hidden windows are in this list too, so a result says nothing about being on screen; callers
    // check isVisible themselves. A window of the right name that is no QQuickWindow gives null.
    for (QWindow* top : QGuiApplication::topLevelWindows())
        if (top->objectName() == QLatin1String(name))
            return qobject_cast<QQuickWindow*>(top);
    return nullptr;
}

void TestSupportSettingsWindow::answerWith_(const QString& path)
{
    // The answer has to be in place before the click that asks for a file, so each caller sets it
    // first and clicks afterwards.
    ProgramUnderTest::answerFileDialogWith(path, QStringLiteral("Config files (*.cfg)"));
}

void TestSupportSettingsWindow::menuOpensTheDialog()
{
    program.chooseFromMenu("supportsMenu", "supportSettingsItem");
    QTRY_VERIFY(SupportPara::getInstance()->showSupportParaWinVisibleCtrl);
    dialog = topLevel_("supportSettingDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // Visible only means that show was asked for; exposed means that the window system has put the
    // window up, which the picture and the later clicks need.
    QVERIFY(QTest::qWaitForWindowExposed(dialog, kPatientWaitMs));
    program.shot(QStringLiteral("support-settings.png"), dialog);
}

void TestSupportSettingsWindow::typedSizesAreTakenOrRefused()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    program.click(dialog->findChild<QQuickItem*>(QStringLiteral("supportMiddleTab")));
    QTRY_COMPARE(para->supportTabIndex, 1);
    program.typeInto(sizeInput_("supportMiddleDiameter"), QStringLiteral("1.6"));
    // Compared with a tolerance because 1.6 has no exact binary form: held in single precision it
    // is about 2.4e-8 off, well within 1e-6.
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 1.6) < 1e-6);
    // A zero diameter is refused with a message; the field shows the kept value again.
    program.typeInto(sizeInput_("supportMiddleDiameter"), QStringLiteral("0"));
    // Looked up once without polling, so the box must exist as a window by the time typeInto
    // returns; only its appearance is waited for.
    QQuickWindow* box = topLevel_("messageBox");
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QQuickItem* text = box->findChild<QQuickItem*>(QStringLiteral("messageText"));
    QVERIFY(text);
    QVERIFY(text->property("text").toString().contains(QLatin1String("greater than 0")));
    QVERIFY(QTest::qWaitForWindowExposed(box, kPatientWaitMs));
    program.click(box->findChild<QQuickItem*>(QStringLiteral("messageYes")));
    QTRY_VERIFY(!box->isVisible());
    // The field shows two decimals, so the 1.6 typed earlier reads "1.60" here. Once the text has
    // settled, the stored value can be checked without polling.
    QTRY_COMPARE(sizeInput_("supportMiddleDiameter")->property("text").toString(), QStringLiteral("1.60"));
    QVERIFY(std::fabs(para->supportMiddleDiameter - 1.6) < 1e-6);
}

void TestSupportSettingsWindow::exportedSizesImportBack()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    const QString path = program.homePath("supports.cfg");
    answerWith_(path);
    program.click(dialog->findChild<QQuickItem*>(QStringLiteral("exportSupportSettings")));
    QTRY_VERIFY(QFile::exists(path));

    // Moves the value away from the exported 1.6; without this the check after the import would
    // pass even if nothing had been read from the file.
    program.typeInto(sizeInput_("supportMiddleDiameter"), QStringLiteral("2.4"));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 2.4) < 1e-6);
    answerWith_(path);
    program.click(dialog->findChild<QQuickItem*>(QStringLiteral("importSupportSettings")));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 1.6) < 1e-6);
    QTRY_COMPARE(sizeInput_("supportMiddleDiameter")->property("text").toString(), QStringLiteral("1.60"));
}

// A failed check in here returns from this helper only. The calling test goes on to its own
// compare of the setting, which then reports the choice that was not made.
void TestSupportSettingsWindow::chooseInCombo_(const char* name, const QString& text)
{
    QQuickItem* combo = named_(name);
    QVERIFY2(combo, name);
    program.click(combo);
    QObject* popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    // opened turns true only when the enter transition is over, so the entries no longer move when
    // one of them is clicked.
    QTRY_VERIFY(popup->property("opened").toBool());
    QQuickItem* list = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(list);
    QQuickItem* entry = nullptr;
    // A std::function, because the lambda has to call itself by name. It walks the visual tree
    // depth first and keeps the first match, as entry is no longer null after that.
    std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
        for (QQuickItem* child : item->childItems()) {
            // An entry's label can carry the same text as the entry, so the type is checked as
            // well and the click goes to the button.
            if (!entry && child->property("text").toString() == text && child->inherits("QQuickAbstractButton"))
                entry = child;
            find(child);
        }
    };
    // The search runs again at each poll, which also finds entries the list creates late. The
    // inner parentheses keep the macro from taking the comma as the end of its argument.
    QTRY_VERIFY((find(list), entry != nullptr));
    program.click(entry);
    QTRY_VERIFY(!popup->property("opened").toBool());
}

void TestSupportSettingsWindow::pagesSetShapesSizesAndSwitches()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    const QString sketchStamp = para->getObjectName();

    // Raft page: the shape from its combo box, a size typed.
    program.click(named_("supportRaftTab"));
    // The indices the tabs stand for in this test are tip 0, pillar 1, base 2 and raft 3.
    QTRY_COMPARE(para->supportTabIndex, 3);
    QTRY_VERIFY(named_("supportRaftPage")->isVisible());
    chooseInCombo_("raftShape", QStringLiteral("Cross grid"));
    QTRY_COMPARE(para->raftShape, QStringLiteral("Cross grid"));
    program.typeInto(sizeInput_("raftAngle"), QStringLiteral("50"));
    QTRY_VERIFY(std::fabs(para->raftAngle - 50.0) < 1e-6);
    program.typeInto(sizeInput_("raftGridWidth"), QStringLiteral("1.2"));
    QTRY_VERIFY(std::fabs(para->raftGridWidth - 1.2) < 1e-6);
    program.shot(QStringLiteral("support-raft-page.png"), dialog);

    // Tip page: tip shape and contact ball.
    program.click(named_("supportTipTab"));
    QTRY_COMPARE(para->supportTabIndex, 0);
    chooseInCombo_("supportTipShape", QStringLiteral("Pyramid"));
    QTRY_COMPARE(para->supportTipShape, QStringLiteral("Pyramid"));
    program.typeInto(sizeInput_("supportTouchTipDiameter"), QStringLiteral("0.7"));
    QTRY_VERIFY(std::fabs(para->supportTouchTipDiameter - 0.7) < 1e-6);

    // Pillar page: the small pillar.
    program.click(named_("supportMiddleTab"));
    QTRY_COMPARE(para->supportTabIndex, 1);
    program.typeInto(sizeInput_("supportMiddleSmallPillarDiameter"), QStringLiteral("0.9"));
    QTRY_VERIFY(std::fabs(para->supportMiddleSmallPillarDiameter - 0.9) < 1e-6);

    // Base page: the tail contact and its points.
    program.click(named_("supportBottomTab"));
    QTRY_COMPARE(para->supportTabIndex, 2);
    program.typeInto(sizeInput_("supportTailTouchDepth"), QStringLiteral("0.3"));
    QTRY_VERIFY(std::fabs(para->supportTailTouchDepth - 0.3) < 1e-6);
    chooseInCombo_("supportTouchTailPoint", QStringLiteral("2"));
    QTRY_COMPARE(para->supportTouchTailPoint, 2);
    program.shot(QStringLiteral("support-base-page.png"), dialog);

    // A support picked in the editor turns the page: the tab follows the index.
    para->setSupportTabIndex(3);
    // Emitted by hand after the setter so that whatever is bound to the index reads it again. The
    // base page left the index at 2, so 3 is a real change.
    emit para->supportTabIndex_Notify();
    QTRY_COMPARE(named_("supportParaTabs")->property("currentIndex").toInt(), 3);

    // The enhanced automatic mode and a weight preset.
    const bool enhanced = para->supportEnhancedAutomaticEnable;
    // Compared with the opposite of the value read just before, so the test holds whichever way
    // the switch starts.
    program.click(named_("supportEnhancedAutomaticEnable"));
    QTRY_COMPARE(para->supportEnhancedAutomaticEnable, !enhanced);
    program.click(named_("supportWeight_heavy"));
    QTRY_COMPARE(para->supportWeight, QStringLiteral("heavy"));
    QTRY_VERIFY(named_("supportWeight_heavy")->property("checked").toBool());
    // Every change moved the sketch's stamp on.
    QVERIFY(para->getObjectName() != sketchStamp);
}

void TestSupportSettingsWindow::currentProfileIsRenamed()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    // A fresh start has no profile: "New" makes one from the values on show.
    const int profiles = para->getSupportProfileModel().size();
    program.click(named_("supportProfileNew"));
    QTRY_COMPARE(para->getSupportProfileModel().size(), profiles + 1);
    const QString before = para->currSupportProfile;
    QVERIFY(!before.isEmpty());
    QVERIFY(para->getSupportProfileModel().contains(before));
    program.click(named_("supportProfileRename"));
    QQuickItem* name = named_("supportProfileName");
    QTRY_VERIFY(name->isVisible());
    program.typeInto(name, QStringLiteral("Fine tips"));
    QTRY_COMPARE(para->currSupportProfile, QStringLiteral("Fine tips"));
    QVERIFY(para->getSupportProfileModel().contains(QStringLiteral("Fine tips")));
    // The old name must be gone, which tells a rename from a second profile added under the new
    // name.
    QVERIFY(!para->getSupportProfileModel().contains(before));
    QTRY_COMPARE(named_("supportProfile")->property("currentText").toString(), QStringLiteral("Fine tips"));
    QTRY_VERIFY(!name->isVisible());
    program.shot(QStringLiteral("support-profile-renamed.png"), dialog);
}

void TestSupportSettingsWindow::resetsRestoreThePresetValues()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    // Earlier tests have typed sizes and picked the heavy weight, so both groups are reset first
    // to get the preset values as the baseline.
    program.click(named_("resetWeightSettings"));
    program.click(named_("resetAutoSupportSettings"));
    const double tipLength = para->supportTipLength;
    const double density = para->supportDensity;

    program.click(named_("supportTipTab"));
    // Typed with two decimals, so the preset may have no more than two: 1.234 would be typed as
    // 2.23 and miss the expected 2.234 by 0.004, far beyond 1e-5.
    program.typeInto(sizeInput_("supportTipLength"), QString::number(tipLength + 1.0, 'f', 2));
    QTRY_VERIFY(std::fabs(para->supportTipLength - (tipLength + 1.0)) < 1e-5);
    program.typeInto(sizeInput_("supportDensity"), QString::number(density + 10.0, 'f', 2));
    QTRY_VERIFY(std::fabs(para->supportDensity - (density + 10.0)) < 1e-5);

    program.click(named_("resetWeightSettings"));
    // Waiting for the tip length proves that the weight reset has run; only then does an unchanged
    // density say anything.
    QTRY_VERIFY(std::fabs(para->supportTipLength - tipLength) < 1e-5);
    // The automatic settings are their own: the weight reset leaves them.
    QVERIFY(std::fabs(para->supportDensity - (density + 10.0)) < 1e-5);
    program.click(named_("resetAutoSupportSettings"));
    QTRY_VERIFY(std::fabs(para->supportDensity - density) < 1e-5);
}

// Typed, then the dialog closed without Enter: the size is taken, and the
// dialog shows it when it opens again.
void TestSupportSettingsWindow::sizeTypedWithoutEnterCountsOnClose()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    const double density = para->supportDensity + 5.0;
    QQuickItem* input = sizeInput_("supportDensity");
    // The last argument leaves out the Enter that would otherwise commit the value, so closing the
    // dialog is what has to take it.
    program.typeInto(input, QString::number(density, 'f', 2), false);
    if (QTest::currentTestFailed())
        return;
    dialog->close();
    // Taken as the window hides, before anything else can read the settings.
    QVERIFY2(std::fabs(para->supportDensity - density) < 1e-5, qPrintable(QString::number(para->supportDensity)));
    program.chooseFromMenu("supportsMenu", "supportSettingsItem");
    QTRY_VERIFY(dialog->isVisible());
    // The input is the item found before closing, so this also relies on the dialog keeping its
    // items while hidden.
    QCOMPARE(input->property("text").toString(), QString::number(density, 'f', 2));
    QVERIFY(!input->hasActiveFocus());
}

QTEST_MAIN(TestSupportSettingsWindow)
#include "tst_SupportSettingsWindow.moc"

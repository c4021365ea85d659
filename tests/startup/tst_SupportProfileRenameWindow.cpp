#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "support/SupportPara.h"

// The support profile's new name as a user leaves its field in the support
// settings: taken once however the typing ends (Enter, Tab, "OK", a click
// elsewhere in the dialog, the dialog closed), dropped on Escape, and a name
// another profile has is refused with the field flagged.
class TestSupportProfileRenameWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void nameTypedIsTakenOnceOrDropped_data();
    void nameTypedIsTakenOnceOrDropped();

private:
    QQuickItem* named_(const char* name) const;
    void openDialog_();
    void endTyping_(const QString& how);

    ProgramUnderTest program;
    QQuickWindow* dialog = nullptr;
};

void TestSupportProfileRenameWindow::initTestCase()
{
    QVERIFY(program.start());
    openDialog_();
    QVERIFY(dialog);
    // Two profiles, so that a name can be in use.
    SupportPara* para = SupportPara::getInstance();
    for (int made = 0; para->getSupportProfileModel().size() < 2; ++made) {
        QVERIFY(made < 2);
        const int profiles = para->getSupportProfileModel().size();
        program.click(named_("supportProfileNew"));
        QTRY_COMPARE_WITH_TIMEOUT(para->getSupportProfileModel().size(), profiles + 1, kWindowWaitMs);
    }
}

void TestSupportProfileRenameWindow::cleanupTestCase()
{
    program.shutdown();
}

QQuickItem* TestSupportProfileRenameWindow::named_(const char* name) const
{
    const QString objectName = QString::fromLatin1(name);
    if (QQuickItem* found = dialog->findChild<QQuickItem*>(objectName))
        return found;
    return ProgramUnderTest::findInTree(dialog->contentItem(), objectName);
}

void TestSupportProfileRenameWindow::openDialog_()
{
    if (dialog && dialog->isVisible())
        return;
    program.chooseFromMenu("supportsMenu", "supportSettingsItem");
    QTRY_VERIFY_WITH_TIMEOUT(SupportPara::getInstance()->showSupportParaWinVisibleCtrl, kWindowWaitMs);
    for (QWindow* top : QGuiApplication::topLevelWindows())
        if (top->objectName() == QLatin1String("supportSettingDialog"))
            dialog = qobject_cast<QQuickWindow*>(top);
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), kWindowWaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(dialog, kPatientWaitMs));
}

void TestSupportProfileRenameWindow::init()
{
    openDialog_();
}

void TestSupportProfileRenameWindow::endTyping_(const QString& how)
{
    if (how == QLatin1String("Enter"))
        QTest::keyClick(dialog, Qt::Key_Return);
    else if (how == QLatin1String("Tab"))
        QTest::keyClick(dialog, Qt::Key_Tab);
    else if (how == QLatin1String("Escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == QLatin1String("OK"))
        program.click(named_("supportProfileRenameOk"));
    else if (how == QLatin1String("Rename again"))
        program.click(named_("supportProfileRename"));
    else if (how == QLatin1String("other page"))
        program.click(named_("supportMiddleTab"));
    else if (how == QLatin1String("dialog closed"))
        dialog->close();
    else
        QFAIL(qPrintable(how));
}

void TestSupportProfileRenameWindow::nameTypedIsTakenOnceOrDropped_data()
{
    QTest::addColumn<QString>("how");
    // The other profile's name typed.
    QTest::addColumn<bool>("nameInUse");
    QTest::addColumn<bool>("taken");
    for (const char* how : {"Enter", "Tab", "OK", "Rename again", "other page", "dialog closed"})
        QTest::newRow(how) << how << false << true;
    QTest::newRow("Escape") << "Escape" << false << false;
    for (const char* how : {"Enter", "Tab", "other page"})
        QTest::newRow(qPrintable(QStringLiteral("name in use, %1").arg(how))) << how << true << false;
}

// The current profile renamed: a name taken replaces the old one in the
// list, once, and the other profile keeps its name; one dropped or refused
// leaves the list as it was. Enter on a name in use keeps the field open,
// flagged, for the user to mend.
void TestSupportProfileRenameWindow::nameTypedIsTakenOnceOrDropped()
{
    QFETCH(QString, how);
    QFETCH(bool, nameInUse);
    QFETCH(bool, taken);
    SupportPara* para = SupportPara::getInstance();
    const QStringList before = para->getSupportProfileModel();
    QCOMPARE(before.size(), 2);
    const QString current = para->currSupportProfile;
    const QString other = before.at(before.at(0) == current ? 1 : 0);
    const QString typed = nameInUse ? other : QStringLiteral("tips %1").arg(QTest::currentDataTag());

    program.click(named_("supportProfileRename"));
    QQuickItem* field = named_("supportProfileName");
    QVERIFY(field);
    QTRY_VERIFY_WITH_TIMEOUT(field->isVisible() && field->hasActiveFocus(), kWindowWaitMs);
    QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
    ProgramUnderTest::typeText(dialog, typed);
    QTRY_COMPARE_WITH_TIMEOUT(field->property("text").toString(), typed, kWindowWaitMs);
    QCOMPARE(field->property("flagged").toBool(), nameInUse);
    endTyping_(how);
    QVERIFY(!QTest::currentTestFailed());

    if (nameInUse && how == QLatin1String("Enter")) {
        QVERIFY(program.frames(2));
        QVERIFY(field->isVisible() && field->hasActiveFocus());
        QVERIFY(field->property("flagged").toBool());
        QCOMPARE(para->getSupportProfileModel(), before);
        QTest::keyClick(dialog, Qt::Key_Escape);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!field->isVisible(), kWindowWaitMs);
    QVERIFY(program.waitIdle());
    QStringList expected = before;
    if (taken) {
        expected.replaceInStrings(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(current) +
                                                     QStringLiteral("$")),
                                  typed);
        expected.sort();
    }
    QCOMPARE(para->getSupportProfileModel(), expected);
    QCOMPARE(para->currSupportProfile, taken ? typed : current);
    // Opened again, the renaming starts from the profile's name.
    openDialog_();
    program.click(named_("supportProfileRename"));
    QTRY_VERIFY_WITH_TIMEOUT(field->isVisible(), kWindowWaitMs);
    QCOMPARE(field->property("text").toString(), para->currSupportProfile);
    QCOMPARE(field->property("flagged").toBool(), false);
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!field->isVisible(), kWindowWaitMs);
}

QTEST_MAIN(TestSupportProfileRenameWindow)
#include "tst_SupportProfileRenameWindow.moc"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "settings/ConfigSet.h"
#include "support/SupportPara.h"

#include <cmath>

// The support settings as a user meets them in the program: opened from the
// top bar's menu, a size typed into the dialog, the sizes exported to a file
// and imported back.
class TestSupportSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void menuOpensTheDialog();
    void typedSizesAreTakenOrRefused();
    void exportedSizesImportBack();

private:
    QQuickItem* sizeInput_(const char* key) const;
    static QQuickWindow* topLevel_(const char* name);
    static void answerWith_(const QString& path);

    ProgramUnderTest program{ProgramUnderTest::NoCheck};
    QQuickWindow* dialog = nullptr;
};

void TestSupportSettingsWindow::initTestCase()
{
    QVERIFY(program.start());
}

QQuickItem* TestSupportSettingsWindow::sizeInput_(const char* key) const
{
    QQuickItem* field = dialog->findChild<QQuickItem*>(QString::fromLatin1(key));
    return field ? field->findChild<QQuickItem*>(QStringLiteral("input")) : nullptr;
}

QQuickWindow* TestSupportSettingsWindow::topLevel_(const char* name)
{
    for (QWindow* top : QGuiApplication::topLevelWindows())
        if (top->objectName() == QLatin1String(name))
            return qobject_cast<QQuickWindow*>(top);
    return nullptr;
}

void TestSupportSettingsWindow::answerWith_(const QString& path)
{
    ProgramUnderTest::answerFileDialogWith(path, QStringLiteral("Config files (*.cfg)"));
}

void TestSupportSettingsWindow::menuOpensTheDialog()
{
    program.chooseFromMenu("supportsMenu", "supportSettingsItem");
    QTRY_VERIFY(SupportPara::getInstance()->showSupportParaWinVisibleCtrl);
    dialog = topLevel_("supportSettingDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    program.shot(QStringLiteral("support-settings.png"), dialog);
}

void TestSupportSettingsWindow::typedSizesAreTakenOrRefused()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    program.typeInto(sizeInput_("supportMiddleDiameter"), QStringLiteral("1.6"));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 1.6) < 1e-6);
    // A zero diameter is refused with a message; the field shows the kept value again.
    program.typeInto(sizeInput_("supportMiddleDiameter"), QStringLiteral("0"));
    QQuickWindow* box = topLevel_("messageBox");
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QQuickItem* text = box->findChild<QQuickItem*>(QStringLiteral("messageText"));
    QVERIFY(text);
    QVERIFY(text->property("text").toString().contains(QLatin1String("greater than 0")));
    QVERIFY(QTest::qWaitForWindowExposed(box));
    program.click(box->findChild<QQuickItem*>(QStringLiteral("messageYes")));
    QTRY_VERIFY(!box->isVisible());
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

    program.typeInto(sizeInput_("supportMiddleDiameter"), QStringLiteral("2.4"));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 2.4) < 1e-6);
    answerWith_(path);
    program.click(dialog->findChild<QQuickItem*>(QStringLiteral("importSupportSettings")));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 1.6) < 1e-6);
    QTRY_COMPARE(sizeInput_("supportMiddleDiameter")->property("text").toString(), QStringLiteral("1.60"));
}

QTEST_MAIN(TestSupportSettingsWindow)
#include "tst_SupportSettingsWindow.moc"

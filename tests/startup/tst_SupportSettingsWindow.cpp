#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "io/MyFileDialog.h"
#include "settings/ConfigSet.h"
#include "startup/ProgramStart.h"
#include "support/SupportPara.h"

#include <cmath>
#include <memory>

// The support settings as a user meets them in the program: opened from the
// top bar's menu, a size typed into the dialog, the sizes exported to a file
// and imported back.
class TestSupportSettingsWindow : public QObject
{
    Q_OBJECT
public:
    TestSupportSettingsWindow();

private slots:
    void initTestCase();
    void menuOpensTheDialog();
    void typedSizesAreTakenOrRefused();
    void exportedSizesImportBack();

private:
    void click_(QQuickWindow* on, QQuickItem* item);
    void typeInto_(QQuickWindow* on, QQuickItem* field, const QString& text);
    QQuickItem* sizeInput_(const char* key) const;
    static QQuickWindow* topLevel_(const char* name);
    void answerWith_(const QString& path);

    QTemporaryDir home;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
    QQuickWindow* dialog = nullptr;
};

TestSupportSettingsWindow::TestSupportSettingsWindow()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestSupportSettingsWindow::initTestCase()
{
    QVERIFY(home.isValid());
    static QByteArray programPath("VOLMIRAX");
    static char* argv[] = {programPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(1, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void TestSupportSettingsWindow::click_(QQuickWindow* on, QQuickItem* item)
{
    QVERIFY(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestSupportSettingsWindow::typeInto_(QQuickWindow* on, QQuickItem* field, const QString& text)
{
    QVERIFY(field);
    click_(on, field);
    QTRY_VERIFY(field->hasActiveFocus());
    QTest::keyClick(on, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::keyClick(on, c.toLatin1());
    QTest::keyClick(on, Qt::Key_Return);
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
    MyFileDialog::getInstance()->dialogRunner = [path](const MyFileDialog::Request&) {
        return MyFileDialog::Answer{{path}, QStringLiteral("Config files (*.cfg)")};
    };
}

void TestSupportSettingsWindow::menuOpensTheDialog()
{
    click_(window, window->findChild<QQuickItem*>(QStringLiteral("supportsMenu")));
    QQuickItem* item = window->findChild<QQuickItem*>(QStringLiteral("supportSettingsItem"));
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->width() > 0);
    click_(window, item);
    QTRY_VERIFY(SupportPara::getInstance()->showSupportParaWinVisibleCtrl);
    dialog = topLevel_("supportSettingDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        dialog->grabWindow().save(QDir(folder).filePath("support-settings.png"));
}

void TestSupportSettingsWindow::typedSizesAreTakenOrRefused()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    typeInto_(dialog, sizeInput_("supportMiddleDiameter"), QStringLiteral("1.6"));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 1.6) < 1e-6);
    // A zero diameter is refused with a message; the field shows the kept value again.
    typeInto_(dialog, sizeInput_("supportMiddleDiameter"), QStringLiteral("0"));
    QQuickWindow* box = topLevel_("messageBox");
    QVERIFY(box);
    QTRY_VERIFY(box->isVisible());
    QQuickItem* text = box->findChild<QQuickItem*>(QStringLiteral("messageText"));
    QVERIFY(text);
    QVERIFY(text->property("text").toString().contains(QLatin1String("greater than 0")));
    QVERIFY(QTest::qWaitForWindowExposed(box));
    click_(box, box->findChild<QQuickItem*>(QStringLiteral("messageYes")));
    QTRY_VERIFY(!box->isVisible());
    QTRY_COMPARE(sizeInput_("supportMiddleDiameter")->property("text").toString(), QStringLiteral("1.60"));
    QVERIFY(std::fabs(para->supportMiddleDiameter - 1.6) < 1e-6);
}

void TestSupportSettingsWindow::exportedSizesImportBack()
{
    QVERIFY(dialog);
    SupportPara* para = SupportPara::getInstance();
    const QString path = home.filePath("supports.cfg");
    answerWith_(path);
    click_(dialog, dialog->findChild<QQuickItem*>(QStringLiteral("exportSupportSettings")));
    QTRY_VERIFY(QFile::exists(path));

    typeInto_(dialog, sizeInput_("supportMiddleDiameter"), QStringLiteral("2.4"));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 2.4) < 1e-6);
    answerWith_(path);
    click_(dialog, dialog->findChild<QQuickItem*>(QStringLiteral("importSupportSettings")));
    QTRY_VERIFY(std::fabs(para->supportMiddleDiameter - 1.6) < 1e-6);
    QTRY_COMPARE(sizeInput_("supportMiddleDiameter")->property("text").toString(), QStringLiteral("1.60"));
}

QTEST_MAIN(TestSupportSettingsWindow)
#include "tst_SupportSettingsWindow.moc"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/MyMessageDialog.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "net/NetFileModel.h"
#include "net/NetSendNetworkScope.h"
#include "net/NetSending.h"
#include "net/NetSendingModel.h"
#include "net/support/VersionIPrinter.h"
#include "settings/ConfigSet.h"
#include "slicer/SlicerJob.h"
#include "startup/ProgramStart.h"
#include "view/WindowOpPara.h"

#include <memory>

// The first-generation printers' panel as a user meets it in the real
// program: the plate is sliced, the panel is opened from the send panel of
// the preview's dock bar, the search lists a scripted printer on 127.0.0.1,
// picking it lists its files, the sliced file is sent and printed after
// the question, and a file is deleted from the printer.
class TestVersionIPrinterPanel : public QObject
{
    Q_OBJECT
public:
    TestVersionIPrinterPanel();

private slots:
    void initTestCase();
    void cleanupTestCase();
    void searchAndPick();
    void sendAndPrint();
    void deleteFromThePrinter();

private:
    QQuickItem* item_(const QString& name) const;
    void click_(QQuickItem* item);
    void answerBox_(const QString& text, const char* button);
    QImage shot_(const QString& name);

    QTemporaryDir home;
    VersionIPrinter printer;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
};

TestVersionIPrinterPanel::TestVersionIPrinterPanel()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestVersionIPrinterPanel::initTestCase()
{
    QVERIFY(home.isValid());
    QVERIFY(printer.bind());
    printer.name = QStringLiteral("Shelf");
    printer.files.insert(QStringLiteral("old part.vxr"), QByteArray(900, 'o'));
    ConfigSet* settings = ConfigSet::getInstance();
    settings->setGlobalConfParaS(NetSendNetworkScope::discoveryAddressKey, "127.0.0.1");
    settings->setGlobalConfParaS(NetSendNetworkScope::printerPortKey, QString::number(printer.udpPort()));

    static QByteArray programPath("VOLMIRAX");
    static QByteArray modelPath(VOLMIRAX_FIXTURES "/sample.stl");
    static char* argv[] = {programPath.data(), modelPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(2, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 860);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QTRY_VERIFY_WITH_TIMEOUT(!ModelSet::getInstance()->models().empty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    click_(item_("sliceButton"));
    QTRY_COMPARE_WITH_TIMEOUT(WindowOpPara::getInstance()->uiMode, QString("preview"), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(SlicerJob::getInstance()->sliceDataValid, 60000);
}

void TestVersionIPrinterPanel::cleanupTestCase()
{
    if (program)
        program->shutdown();
}

namespace {
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}
} // namespace

QQuickItem* TestVersionIPrinterPanel::item_(const QString& name) const
{
    return findItem(window->contentItem(), name);
}

void TestVersionIPrinterPanel::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->isEnabled());
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestVersionIPrinterPanel::answerBox_(const QString& text, const char* button)
{
    MyMessageDialog* box = MyMessageDialog::getInstance();
    QTRY_VERIFY_WITH_TIMEOUT(box->getVisible() && box->getMessage() == text, 30000);
    auto* boxWindow = window->findChild<QQuickWindow*>(QStringLiteral("messageBox"));
    QVERIFY(boxWindow);
    QVERIFY(QTest::qWaitForWindowExposed(boxWindow));
    click_(findItem(boxWindow->contentItem(), QString::fromLatin1(button)));
    QTRY_VERIFY(!box->getVisible());
}

QImage TestVersionIPrinterPanel::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestVersionIPrinterPanel::searchAndPick()
{
    click_(item_("sendToPrinterButton"));
    QTRY_VERIFY(item_("netSendPanel")->isVisible());
    click_(item_("netSendVersionIButton"));
    QQuickItem* panel = item_("netSendingPanel");
    QVERIFY(panel);
    QTRY_VERIFY(panel->isVisible());
    QVERIFY(!item_("netSendPanel")->isVisible());
    // Opening the panel asks nothing of the network.
    QTest::qWait(300);
    QVERIFY(printer.commands.isEmpty());
    QVERIFY(!item_("netSendingSend")->isEnabled());

    click_(item_("netSendingSearch"));
    QTRY_VERIFY_WITH_TIMEOUT(item_("netSendingPrinter0"), 10000);
    QCOMPARE(NetSendingModel::getInstance()->deviceName(0), QString("Shelf"));
    click_(item_("netSendingPrinter0"));
    QTRY_VERIFY_WITH_TIMEOUT(item_("netSendingFile0"), 10000);
    QCOMPARE(NetFileModel::getInstance()->fileName(0), QString("old part.vxr"));
    QVERIFY(!item_("netSendingFileName")->property("text").toString().isEmpty());
    shot_(QStringLiteral("first-generation-found.png"));
}

void TestVersionIPrinterPanel::sendAndPrint()
{
    QQuickItem* nameField = item_("netSendingFileName");
    const QString name = nameField->property("text").toString();
    click_(item_("netSendingSend"));
    answerBox_(QStringLiteral("Slice file transfer completed, start printing?"), "messageYes");
    QTRY_VERIFY_WITH_TIMEOUT(printer.printed.contains(name), 10000);
    QVERIFY(printer.files.value(name).size() > 100);
    QTRY_VERIFY_WITH_TIMEOUT(item_("netSendingFile1"), 10000);
    shot_(QStringLiteral("first-generation-sent.png"));
}

void TestVersionIPrinterPanel::deleteFromThePrinter()
{
    QTRY_VERIFY_WITH_TIMEOUT(!NetSending::getInstance()->isTransferBusy(), 10000);
    const int row = NetFileModel::getInstance()->fileName(0) == QLatin1String("old part.vxr") ? 0 : 1;
    click_(item_(QStringLiteral("netSendingFile%1").arg(row)));
    click_(item_("netSendingDelete"));
    QTRY_VERIFY_WITH_TIMEOUT(!printer.files.contains("old part.vxr"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(NetFileModel::getInstance()->rowCount(), 1, 10000);
    QVERIFY(NetFileModel::getInstance()->fileName(0) != QLatin1String("old part.vxr"));
}

QTEST_MAIN(TestVersionIPrinterPanel)
#include "tst_VersionIPrinterPanel.moc"

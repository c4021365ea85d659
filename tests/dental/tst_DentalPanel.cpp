#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QImage>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "app/GlobalPara.h"
#include "core/MeshIterator.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "dental/DentalPanelModel.h"
#include "jobs/JobSequence.h"
#include "settings/CurrentMachinePara.h"
#include "startup/ProgramStart.h"

#include <functional>
#include <memory>

// The dental tools as a user meets them in the running program: opened
// from the Layout menu, the panel closes a model at its bottom, adds a
// bridge label with the typed text and arranges the plate.
class TestDentalPanel : public QObject
{
    Q_OBJECT
public:
    TestDentalPanel();

private slots:
    void initTestCase();
    void panelFillsLabelsAndArranges();
    void cleanupTestCase();

private:
    void click_(QQuickItem* item);
    // Clicks until done() holds: a click that lands while the view hands
    // focus back to itself after a finished job can be lost.
    bool clickUntil_(QQuickItem* item, const std::function<bool()>& done);
    QQuickItem* item_(const char* name) const;
    QImage shot_(const QString& name);

    QTemporaryDir home;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
};

namespace {

int liveTriangles(Model* model)
{
    QMutexLocker lock(&model->_m_mutex);
    int n = 0;
    MeshIterator it(&model->_m_mesh);
    QVector3D t[3];
    while (it.nextLiveTriangle(t))
        ++n;
    return n;
}

} // namespace

TestDentalPanel::TestDentalPanel()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestDentalPanel::initTestCase()
{
    QVERIFY(home.isValid());
    static QByteArray programPath("VOLMIRAX");
    static QByteArray modelPath(VOLMIRAX_FIXTURES "/sample.stl");
    static char* argv[] = {programPath.data(), modelPath.data(), nullptr};
    program = std::make_unique<ProgramStart>();
    QVERIFY(program->start(2, argv, 1.0f));
    window = program->window();
    QVERIFY(window);
    window->resize(1400, 900);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE_WITH_TIMEOUT(ModelSet::getInstance()->count(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
}

void TestDentalPanel::cleanupTestCase()
{
    program->shutdown();
}

QQuickItem* TestDentalPanel::item_(const char* name) const
{
    return window->findChild<QQuickItem*>(QString::fromLatin1(name));
}

void TestDentalPanel::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->width() > 0);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool TestDentalPanel::clickUntil_(QQuickItem* item, const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        click_(item);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            if (done())
                return true;
            QTest::qWait(20);
        }
    }
    return done();
}

QImage TestDentalPanel::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestDentalPanel::panelFillsLabelsAndArranges()
{
    Model* model = ModelSet::getInstance()->models().front();
    click_(item_("layoutMenuButton"));
    QQuickItem* entry = item_("layoutDentalTools");
    QVERIFY(entry);
    QTRY_VERIFY(entry->isVisible() && entry->opacity() == 1.0);
    click_(entry);
    QTRY_VERIFY(DentalPanelModel::getInstance()->panelVisible());

    // Closed at its flat bottom: a new cap, one fill to undo.
    // Both steps skip a model they changed already, so a repeated click is
    // harmless.
    QVERIFY(clickUntil_(item_("dentalStuffFull"), [model] { return model->_m_stuffFullBackups.size() == 1; }));
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);

    // A typed label goes onto the model and into the settings.
    const int before = liveTriangles(model);
    QQuickItem* text = item_("dentalLabelText");
    QVERIFY(clickUntil_(text, [text] { return text->hasActiveFocus(); }));
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : QByteArray("B12"))
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    QVERIFY(clickUntil_(item_("dentalAddLabel"), [model] { return model->_m_bridgeLabelBackups.size() == 1; }));
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    QVERIFY(liveTriangles(model) > before);
    QCOMPARE(GlobalPara::getInstance()->getTeethLabel(), QStringLiteral("B12"));

    // Arranged: the model, far off, comes back onto the plate.
    {
        QMutexLocker lock(&model->_m_mutex);
        model->_m_position.setX(500);
    }
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    QVERIFY(clickUntil_(item_("dentalArrange"),
                        [&] { return std::abs(model->_m_position.x()) < machine->machineWidth / 2; }));
    QTRY_VERIFY_WITH_TIMEOUT(JobSequence::getInstance()->isIdle(), 20000);
    shot_(QStringLiteral("dental-panel.png"));

    click_(item_("dentalClose"));
    QTRY_VERIFY(!DentalPanelModel::getInstance()->panelVisible());
}

QTEST_MAIN(TestDentalPanel)
#include "tst_DentalPanel.moc"

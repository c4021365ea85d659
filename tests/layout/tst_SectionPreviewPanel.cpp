#include <QDir>
#include <QImage>
#include <QMutexLocker>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "jobs/JobSequence.h"
#include "layout/SectionPreviewModel.h"
#include "startup/ProgramStart.h"

#include <memory>

// The section preview as a user meets it in the running program: opened
// from the layout menu, a height typed into its field shows the model's
// cut face hatched in the panel's drawing.
class TestSectionPreviewPanel : public QObject
{
    Q_OBJECT
public:
    TestSectionPreviewPanel();

private slots:
    void initTestCase();
    void typedHeightShowsTheHatchedCut();
    void cleanupTestCase();

private:
    void click_(QQuickItem* item);
    QQuickItem* item_(const char* name) const;
    void typeInto_(const char* field, const QByteArray& text);
    QImage shot_(const QString& name);

    QTemporaryDir home;
    std::unique_ptr<ProgramStart> program;
    QQuickWindow* window = nullptr;
};

TestSectionPreviewPanel::TestSectionPreviewPanel()
{
    for (const char* kind : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(kind, home.filePath(kind).toUtf8());
}

void TestSectionPreviewPanel::initTestCase()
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

void TestSectionPreviewPanel::cleanupTestCase()
{
    program->shutdown();
}

QQuickItem* TestSectionPreviewPanel::item_(const char* name) const
{
    return window->findChild<QQuickItem*>(QString::fromLatin1(name));
}

void TestSectionPreviewPanel::click_(QQuickItem* item)
{
    QVERIFY(item);
    QTRY_VERIFY(item->isVisible() && item->width() > 0);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

void TestSectionPreviewPanel::typeInto_(const char* field, const QByteArray& text)
{
    QQuickItem* input = item_(field)->findChild<QQuickItem*>(QStringLiteral("input"));
    click_(input);
    QTRY_VERIFY(input->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char c : text)
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
}

QImage TestSectionPreviewPanel::shot_(const QString& name)
{
    const QImage image = window->grabWindow();
    const QString folder = qEnvironmentVariable("VOLMIRAX_TEST_SNAPSHOT_DIR");
    if (!folder.isEmpty())
        image.save(QDir(folder).filePath(name));
    return image;
}

void TestSectionPreviewPanel::typedHeightShowsTheHatchedCut()
{
    Model* model = ModelSet::getInstance()->models().front();
    float middle = 0;
    {
        QMutexLocker lock(&model->_m_mutex);
        middle = model->_m_position.z() + model->_m_lift +
                 (model->_m_boxMin.z() + model->_m_boxMax.z()) / 2;
    }

    click_(item_("layoutMenuButton"));
    QQuickItem* entry = item_("layoutSectionPreview");
    QVERIFY(entry);
    QTRY_VERIFY(entry->isVisible() && entry->opacity() == 1.0);
    click_(entry);
    SectionPreviewModel* preview = SectionPreviewModel::getInstance();
    QTRY_VERIFY(preview->panelVisible());

    typeInto_("sectionPosition", QByteArray::number(double(middle), 'f', 2));
    QTRY_VERIFY_WITH_TIMEOUT(preview->hatchLines() > 10, 20000);
    QCOMPARE(preview->cutModels(), 1);

    // The drawing shows the hatch in the colour of the z axis.
    QQuickItem* drawing = item_("sectionDrawing");
    QVERIFY(drawing);
    QImage image;
    int hatchPixels = 0;
    const QRectF area = drawing->mapRectToScene(QRectF(0, 0, drawing->width(), drawing->height()));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            image = shot_(QStringLiteral("section-preview.png"));
            hatchPixels = 0;
            for (int y = int(area.top()); y < int(area.bottom()); ++y)
                for (int x = int(area.left()); x < int(area.right()); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.blue() > 180 && c.green() > 120 && c.red() < 140)
                        ++hatchPixels;
                }
            return hatchPixels > 200;
        }(),
        10000);

    // Above the model the plane meets nothing.
    typeInto_("sectionPosition", QByteArray::number(double(middle + 1000), 'f', 2));
    QTRY_COMPARE_WITH_TIMEOUT(preview->cutModels(), 0, 20000);

    click_(item_("sectionClose"));
    QTRY_VERIFY(!preview->panelVisible());
}

QTEST_MAIN(TestSectionPreviewPanel)
#include "tst_SectionPreviewPanel.moc"

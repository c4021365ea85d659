#include <QImage>
#include <QMutexLocker>
#include <QQuickItem>
#include <QTest>

#include "common/ProgramUnderTest.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "layout/SectionPreviewModel.h"


// The section preview as a user meets it in the running program: opened
// from the layout menu, a height typed into its field shows the model's
// cut face hatched in the panel's drawing.
class TestSectionPreviewPanel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void typedHeightShowsTheHatchedCut();
    void cleanupTestCase();

private:
    ProgramUnderTest program;
};

void TestSectionPreviewPanel::initTestCase()
{
    QVERIFY(program.start({VOLMIRAX_FIXTURES "/sample.stl"}, QSize(1400, 900)));
    QVERIFY(program.waitForModels(1));
    QVERIFY(program.waitIdle());
}

void TestSectionPreviewPanel::cleanupTestCase()
{
    program.shutdown();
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

    program.chooseFromMenu("layoutMenuButton", "layoutSectionPreview");
    SectionPreviewModel* preview = SectionPreviewModel::getInstance();
    QTRY_VERIFY(preview->panelVisible());

    program.typeInto(program.input("sectionPosition"), QString::number(double(middle), 'f', 2));
    QTRY_VERIFY(preview->hatchLines() > 10);
    QCOMPARE(preview->cutModels(), 1);

    // The drawing shows the hatch in the colour of the z axis.
    QQuickItem* drawing = program.item("sectionDrawing");
    QVERIFY(drawing);
    QImage image;
    int hatchPixels = 0;
    const QRectF area = drawing->mapRectToScene(QRectF(0, 0, drawing->width(), drawing->height()));
    QTRY_VERIFY(
        [&] {
            image = program.shot(QStringLiteral("section-preview.png"));
            hatchPixels = 0;
            for (int y = int(area.top()); y < int(area.bottom()); ++y)
                for (int x = int(area.left()); x < int(area.right()); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.blue() > 180 && c.green() > 120 && c.red() < 140)
                        ++hatchPixels;
                }
            return hatchPixels > 200;
        }());

    // Above the model the plane meets nothing.
    program.typeInto(program.input("sectionPosition"), QString::number(double(middle + 1000), 'f', 2));
    QTRY_COMPARE(preview->cutModels(), 0);

    program.click(program.item("sectionClose"));
    QTRY_VERIFY(!preview->panelVisible());
}

QTEST_MAIN(TestSectionPreviewPanel)
#include "tst_SectionPreviewPanel.moc"

#include <QMutexLocker>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <new>
#include <thread>

#include "common/PatientWaits.h"
#include "core/Model.h"
#include "core/ViewStatePort.h"
#include "picture/PictureLayer.h"
#include "picture/PictureLayerListModel.h"
#include "picture/TagMeshBuilder.h"

// Freed memory reads as NaN here, so that a read of a deleted layer shows in
// the numbers instead of passing unnoticed. AddressSanitizer has its own
// operator new, which free() must not release, and catches such a read
// itself.
#ifndef __SANITIZE_ADDRESS__
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    std::memset(p, 0xFF, malloc_usable_size(p));
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    ::operator delete(p);
}
#endif

namespace {

constexpr float kTop = 10.0f;

// How far the corners of a flat tag reach above and below the hover point;
// NaN when any corner is not finite.
float slabReach(const QVector<QVector3D>& corners)
{
    float reach = 0.0f;
    for (const QVector3D& c : corners) {
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()) || !std::isfinite(c.z()))
            return std::nanf("");
        reach = std::max(reach, std::abs(c.z() - kTop));
    }
    return reach;
}

} // namespace

// The tag preview builds on the render thread, under the render lock, while
// the designer adds and deletes layers on the GUI thread without it.
class TestTagPreviewHeight : public QObject
{
    Q_OBJECT
public:
    TestTagPreviewHeight() { qputenv("XDG_CONFIG_HOME", home.path().toUtf8()); }

private slots:
    void initTestCase();
    void previewFollowsTheCurrentLayer();
    void deletingLayersDuringFramesIsSafe();
    void cleanupTestCase();

private:
    QTemporaryDir home;
    Model* model = nullptr;
};

void TestTagPreviewHeight::initTestCase()
{
    TagMeshBuilder::getInstance()->setOutlines({{{0, 0}, {5, 0}, {5, 5}, {0, 5}}});
    // Hovering the top face of a model at the origin, seen from above.
    model = new Model(QStringLiteral("hovered"));
    ViewStatePort* view = ViewStatePort::instance();
    view->isHoverModel = true;
    view->hoveredModel = model;
    view->pickPoint = QVector3D(0, 0, kTop);
    view->pickNormal = QVector3D(0, 0, 1);
    view->viewRotateMatrix.setToIdentity();
}

void TestTagPreviewHeight::cleanupTestCase()
{
    ViewStatePort::instance()->hoveredModel = nullptr;
    ViewStatePort::instance()->isHoverModel = false;
    delete model;
}

void TestTagPreviewHeight::previewFollowsTheCurrentLayer()
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    TagMeshBuilder* builder = TagMeshBuilder::getInstance();
    QVector<QVector3D> corners;
    designer->currLayer();
    designer->set_layerHeight(2.0);
    builder->buildTagMesh(corners);
    QVERIFY(!corners.isEmpty());
    QCOMPARE(slabReach(corners), 2.0f);

    designer->addNewLayer();
    designer->set_layerHeight(0.5);
    builder->buildTagMesh(corners);
    QCOMPARE(slabReach(corners), 0.5f);
    // The layer below becomes current again.
    designer->deleteCurrLayer();
    builder->buildTagMesh(corners);
    QCOMPARE(slabReach(corners), 2.0f);
    designer->deleteCurrLayer();
    builder->buildTagMesh(corners);
    QCOMPARE(slabReach(corners), 0.0f);
    designer->clear();
}

void TestTagPreviewHeight::deletingLayersDuringFramesIsSafe()
{
    PictureLayerListModel* designer = PictureLayerListModel::getInstance();
    designer->currLayer();
    designer->set_layerHeight(1.0);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::atomic<int> wrong{0};
    // Every layer the designer makes here is between 1 and 2 mm high.
    std::thread render([&] {
        QVector<QVector3D> corners;
        while (!stop.load()) {
            QMutexLocker frame(&ViewStatePort::renderMutex());
            TagMeshBuilder::getInstance()->buildTagMesh(corners);
            const float reach = slabReach(corners);
            if (!(reach >= 1.0f && reach <= 2.0f))
                ++wrong;
            ++frames;
        }
    });
    for (int round = 0; round < 3000; ++round) {
        designer->addNewLayer();
        designer->set_layerHeight(1.0 + (round % 11) / 10.0);
        designer->deleteCurrLayer();
    }
    // The frames went on all the while.
    QTRY_VERIFY(frames.load() > 100);
    stop = true;
    render.join();
    QCOMPARE(wrong.load(), 0);
    designer->clear();
}

QTEST_MAIN(TestTagPreviewHeight)
#include "tst_TagPreviewHeight.moc"

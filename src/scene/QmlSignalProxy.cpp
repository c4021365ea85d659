/*
 * Serves the window's figures and controls as properties and signals: vertex and facet counts,
 * volumes, prices, layer jumps and the active view. statusBarAllChange queues a new measurement
 * and announces the figures; the count and price getters then work out their values afresh when
 * they are read. Volumes are copied from CalModelVolume, and the prices are worked out from those
 * copies. Layer jumps are bounded here and passed on to WindowOpHub as named steps.
 */
#include "scene/QmlSignalProxy.h"

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ModelSetHold.h"
#include "core/SupportSetPort.h"
#include "scene/AreaSelectData.h"
#include "scene/CalModelVolume.h"
#include "scene/WindowOpHub.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "slicer/LayerPreviewPort.h"
#include "slicer/SlicerJob.h"
#include "support/SupportGroup.h"
#include "support/SupportPart.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

#include <cmath>

QmlSignalProxy* QmlSignalProxy::getInstance()
{
    static QmlSignalProxy* instance = new QmlSignalProxy();
    return instance;
}

// A stored text that is no number counts as false, as does a missing entry, which reads as "0".
bool QmlSignalProxy::readRepairUiHidePlatformFlag_()
{
    bool isNumber = false;
    const double stored =
        ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("repairUiHidePlatformFlag"), QStringLiteral("0"))
            .toDouble(&isNumber);
    return isNumber && stored != 0.0;
}

QmlSignalProxy::QmlSignalProxy()
{
    // The first call of getInstance may come from another thread; without the move, the queued
    // calls to this object would go to that thread instead of the application's.
    if (QCoreApplication* app = QCoreApplication::instance())
        moveToThread(app->thread());
    ConfigSet* store = ConfigSet::getInstance();
    triangleLineColor = store->getGlobalConfParaColor(QStringLiteral("triangleLineColor"), QString());
    emit triangleLineColor_Notify();
    repairUiHidePlatformFlag = readRepairUiHidePlatformFlag_();
    emit repairUiHidePlatformFlag_Notify();
    // The first measurement reads the scene, whose locks the code that first
    // asked for this object may hold.
    QMetaObject::invokeMethod(this, &QmlSignalProxy::statusBarAllChange, Qt::QueuedConnection);
    // Only the platform flag is read again on this signal; the line colour keeps the value read
    // above.
    connect(store, &ConfigSet::factorySettingSig, this, &QmlSignalProxy::updateUI);
}

void QmlSignalProxy::updateUI()
{
    repairUiHidePlatformFlag = readRepairUiHidePlatformFlag_();
    emit repairUiHidePlatformFlag_Notify();
}

void QmlSignalProxy::setRepairUiHidePlatformFlag(bool value)
{
    repairUiHidePlatformFlag = value;
    ConfigSet::getInstance()->setGlobalConfParaF(QStringLiteral("repairUiHidePlatformFlag"), value ? 1.0f : 0.0f);
    emit repairUiHidePlatformFlag_Notify();
}

// ---------------------------------------------------------------- status bar

void QmlSignalProxy::statusBarAllChange()
{
    // The support editor asks from the render pass; the figures and their
    // notifications are the GUI thread's, which QML reads them on.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &QmlSignalProxy::statusBarAllChange, Qt::QueuedConnection);
        return;
    }
    CalModelVolume* volume = CalModelVolume::getInstance();
    // Raised before the job is queued, so that this true cannot land after the job's end and cover
    // a false set there.
    setVolumeMeasuring(true);
    volume->queueMeasurement();
    // The last run's figure; the job announces the new one when it is done.
    modelVolume = volume->modelVolume;
    emit modelVolumeChanged();
    emit priceChanged();
    emit vertexCountChanged();
    emit surfaceCountChanged();
}

void QmlSignalProxy::setVolumeMeasuring(bool measuring)
{
    // Compared through the getter before and after the change, so the signal goes out only when
    // the value QML reads differs; setModelsArriving does the same for the second flag.
    const bool shown = getVolumeMeasuring();
    volumeMeasuring = measuring;
    if (getVolumeMeasuring() != shown)
        emit volumeMeasuringChanged();
}

void QmlSignalProxy::setModelsArriving(bool arriving)
{
    const bool shown = getVolumeMeasuring();
    modelsArriving = arriving;
    if (getVolumeMeasuring() != shown)
        emit volumeMeasuringChanged();
}

void QmlSignalProxy::qmlStatusBarAllChange()
{
    statusBarAllChange();
}

void QmlSignalProxy::modelStatusChange(int count)
{
    // Starts at 0, so a first call with 0 models measures nothing, and repeated calls with the
    // same count are dropped.
    static int lastCount = 0;
    if (count == lastCount)
        return;
    lastCount = count;
    statusBarAllChange();
}

void QmlSignalProxy::formatBrushTipShowSlot()
{
}

namespace {
// Adds what every support part of the model's group holds; false when the
// group is deleted meanwhile.
bool addSupportCounts(const Model* model, qulonglong* total, qulonglong (*count)(const ElementMesh&))
{
    // A model with no group, or whose group is already marked deleted, adds nothing and still
    // counts as success. The mark is tested again for each part, since it may be set while the
    // loop runs; the total may then hold some of the parts, and the caller drops it.
    SupportGroup* group = SupportSetPort::instance()->getSupportGroup(model->_m_id);
    if (!group || group->modelDeleted)
        return true;
    QMutexLocker lock(&group->mutex);
    for (const SupportPart* part : qAsConst(group->parts)) {
        if (group->modelDeleted)
            return false;
        *total += count(part->mesh);
    }
    return true;
}

qulonglong sceneCount(qulonglong (*modelCount)(const ElementMesh&), qulonglong (*partCount)(const ElementMesh&))
{
    qulonglong total = 0;
    // The render pass frees the models marked deleted: the hold keeps every
    // listed one allocated until the count is done.
    const ModelSetHold hold;
    for (const Model* model : ModelSet::getInstance()->models()) {
        if (model->_m_deleted)
            continue;
        {
            // The inner block releases the model's mutex before addSupportCounts takes the
            // group's, so this count never holds both.
            QMutexLocker lock(&model->_m_mutex);
            total += modelCount(model->_m_mesh);
        }
        // A group deleted during the count makes the whole result 0 instead of a partial sum.
        if (!addSupportCounts(model, &total, partCount))
            return 0;
    }
    return total;
}

qulonglong verticesOf(const ElementMesh& mesh)
{
    return qulonglong(mesh.vertexCount());
}

qulonglong trianglesOf(const ElementMesh& mesh)
{
    return qulonglong(mesh.triangleCount());
}

qulonglong indexTrianglesOf(const ElementMesh& mesh)
{
    // Three indices make a triangle, so 12 indices count as 4.
    return qulonglong(mesh.indexCount() / 3);
}
} // namespace

// Walks the whole scene on each read and takes the lock of every model and group it counts, so it
// costs more than a plain getter.
qulonglong QmlSignalProxy::getVertexCount()
{
    vertexTotal = sceneCount(&verticesOf, &verticesOf);
    return vertexTotal;
}

// The value passed in is ignored: the setter only announces a change, and the getter counts anew.
void QmlSignalProxy::setVertexCount(qulonglong)
{
    emit vertexCountChanged();
}

qulonglong QmlSignalProxy::getSurfaceCount()
{
    facetTotal = sceneCount(&trianglesOf, &indexTrianglesOf);
    return facetTotal;
}

void QmlSignalProxy::setSurfaceCount(qulonglong)
{
    emit surfaceCountChanged();
}

void QmlSignalProxy::setModelVolume(float)
{
    // The argument is ignored here too; the figure comes from the last measurement.
    modelVolume = CalModelVolume::getInstance()->modelVolume;
    emit modelVolumeChanged();
}

void QmlSignalProxy::setSupportVolume(float)
{
    supportVolume = CalModelVolume::getInstance()->supportVolume;
    emit supportVolumeChanged();
}

float QmlSignalProxy::priceOf(float volume, double resinPrice, double resinDensity, bool perVolume)
{
    // The same figure as the print summary's: the price is per litre (or per
    // kilogram), the volume in mm³.
    return SlicerJob::volumeSummary(volume, resinDensity, resinPrice, perVolume, QString()).price;
}

float QmlSignalProxy::getPrice()
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    // Model and supports together, from the volumes copied into this object; a new measurement
    // shows in the price only once they are copied again. getSupportPrice takes the supports
    // alone.
    cachedPrice = priceOf(modelVolume + supportVolume, machine->resinPrice, machine->resinDensity,
                          machine->volumeOrMass);
    return cachedPrice;
}

void QmlSignalProxy::setPrice(float)
{
    emit priceChanged();
}

float QmlSignalProxy::getSupportPrice()
{
    const CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    cachedSupportPrice = priceOf(supportVolume, machine->resinPrice, machine->resinDensity, machine->volumeOrMass);
    return cachedSupportPrice;
}

void QmlSignalProxy::setSupportPrice(float)
{
    emit supportPriceChanged();
}

// ---------------------------------------------------------------- layer jumps

int QmlSignalProxy::getModelTotalLayer()
{
    int count = 0;
    // The receiver writes its answer into count during the emit, so it has to be connected
    // directly; with no receiver the count stays 0.
    emit WindowOpHub::getInstance()->requestPaintPreviewLayerCnt(count);
    return count;
}

// Turns a requested layer into one that can be shown; -1 asks for the top layer. With valid slices
// or in the preview, a value too high is cut to the top, but otherwise it is refused with -1,
// which makes the setters keep their old value and send no signal.
int QmlSignalProxy::boundedJump_(int value)
{
    const int layers = getModelTotalLayer();
    WindowOpHub* view = WindowOpHub::getInstance();
    const SlicerJob* slicer = SlicerJob::getInstance();
    if ((slicer->sliceDataValid && !slicer->running) || view->uiMode == QLatin1String("preview")) {
        // With 100 layers, -1 and 102 both become 101, while 101 passes unchanged.
        if (value == -1 || value - 1 > layers)
            value = layers + 1;
        return value;
    }
    // Has to run before the height is read, so that the limit fits the present scene.
    view->updateMaxVisibleHeight();
    const float top = view->maxVisibleHeight;
    const LayerPreviewPort* preview = LayerPreviewPort::current();
    const float thickness = view->uiMode == QLatin1String("model") || !preview
                                ? float(CurrentMachinePara::getInstance()->layerHeight)
                                : float(preview->printSummary().layerHeight);
    // The plane's layer is the one its height falls in, so the top of a
    // model between two layer heights is in the layer above the last whole one.
    const int last = int(std::ceil(top / thickness));
    if (value == -1)
        return last;
    if (value > last)
        return -1;
    return value;
}

void QmlSignalProxy::setJumpLayerShow(int value)
{
    const int bounded = boundedJump_(value);
    if (bounded == -1)
        return;
    jumpLayerShow = bounded;
    emit jumpLayerShow_Notify();
}

void QmlSignalProxy::setJumpLayerShowDown(int value)
{
    const int bounded = boundedJump_(value);
    if (bounded == -1)
        return;
    jumpLayerShowDown = bounded;
    emit jumpLayerShowDown_Notify();
}

// A non-zero upDown moves one step by its sign and ignores layer. With 0 it jumps to the layer,
// which counts from 1 here and from 0 in the step, so layer 1 is sent as 0.
void QmlSignalProxy::jumpLayer(int layer, int upDown)
{
    WindowOpHub* view = WindowOpHub::getInstance();
    if (upDown < 0)
        view->layerViewStep(QStringLiteral("T_down"), 1);
    else if (upDown > 0)
        view->layerViewStep(QStringLiteral("T_up"), 1);
    else
        view->layerViewStep(QStringLiteral("Set_layer"), layer - 1);
}

void QmlSignalProxy::jumpLayerDown(int layer, int upDown)
{
    WindowOpHub* view = WindowOpHub::getInstance();
    if (upDown < 0)
        view->layerViewStep(QStringLiteral("B_down"), 1);
    else if (upDown > 0)
        view->layerViewStep(QStringLiteral("B_up"), 1);
    else
        view->layerViewStep(QStringLiteral("Set_layer_down"), layer - 1);
}

// ---------------------------------------------------------------- the rest

void QmlSignalProxy::sendSenlargeSig()
{
    emit enlargeSignals();
}

void QmlSignalProxy::sendShrinkSig()
{
    emit shrinkSignals();
}

void QmlSignalProxy::sendNowScaleChangeSig()
{
    emit nowScaleChangeSignals();
}

void QmlSignalProxy::setPreviewPainterMode(int)
{
}

void QmlSignalProxy::setPreviewPainterMode()
{
}

void QmlSignalProxy::selectModelOnly(bool enable)
{
    AreaSelectData::getInstance()->selectModelOnly = enable;
}

void QmlSignalProxy::supportParaImagePixelGet(QImage image, int x, int y)
{
    // Emptied first, so that picking the same colour twice still announces it.
    setSupportParaWinClickColor(QString());
    // The name has the form "#rrggbb", so the pixel's alpha is dropped.
    setSupportParaWinClickColor(image.pixelColor(x, y).name());
}

// Finds which of the four views a press falls in; with a single view it is always 2. x is measured
// from secondViewX, and the tests run in order, with 4 for whatever the first three leave. With a
// first view of 400 by 300 and a third of the same size, a press at dx 500, y 100 fails the first
// two tests and gives 3.
void QmlSignalProxy::updateActiveView(QPointF pos)
{
    lastPressPos = pos;
    if (!fourViewsFlag) {
        activeView = 2;
        return;
    }
    const double dx = pos.x() - double(secondViewX);
    const double dy = pos.y();
    if (dx < firstViewW && dy < firstViewH)
        activeView = 1;
    else if (dx < secondViewW && firstViewH < dy && dy < double(firstViewH) + secondViewH)
        activeView = 2;
    else if (firstViewW < dx && dx < double(firstViewW) + thirdViewW && dy < thirdViewH)
        activeView = 3;
    else
        activeView = 4;
}

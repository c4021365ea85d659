/*
 * Keeps the current hole settings both as comma-separated text and as parsed fields, and turns
 * clicks on a model into drilling jobs. Panel values and "params" operations meet in parseParams,
 * which derives the taper and far-end scale from them. A click stores the text, the model, a point
 * in the model's frame and a direction in the record. On a first run redo parses that text again
 * and queues a DigHoleJob, which copies the fields in its constructor; later runs go through
 * replayRun.
 */
#include "meshedit/DigHoleOp.h"

#include <QStringList>
#include <QVector3D>

#include <algorithm>
#include <cmath>

#include "core/GuiRenderLock.h"
#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/ScreenPicking.h"
#include "geometry/DigHoleCutter.h"
#include "meshedit/DigHoleJob.h"
#include "scene/WindowOpHub.h"
#include "meshedit/MeshEditLog.h"
#include "settings/CommandRecorderPort.h"
#include "tools/OperationHelpers.h"
#include "ui/CommandContainerPort.h"
#include "ui/DialogManage.h"

namespace {

// Slots of the record that carry the hole: point in 0-2, direction x and y
// in 3-4 and z in the extra value (slot 5 is the run key).
constexpr int pointSlot = 0;
constexpr int directionSlot = 3;

// Six significant digits, so 123.4567 is written as 123.457.
QString number(float v)
{
    return QString::number(double(v), 'g', 6);
}

// The caller checks that the field exists. Text that is no whole number, such as "2.5", gives 0.
int intField(const QStringList& f, int i)
{
    return f.at(i).toInt(nullptr, 10);
}

float floatField(const QStringList& f, int i)
{
    return f.at(i).toFloat();
}

} // namespace

DigHoleOp* DigHoleOp::getInstance()
{
    static DigHoleOp* instance = new DigHoleOp();
    return instance;
}

DigHoleOp::DigHoleOp() : MeshEditOperation(QStringLiteral("digHole"))
{
    connect(WindowOpHub::getInstance(), &ViewStatePort::supportModeSwitch_Sig, this,
            &DigHoleOp::supportModeSwitchSlot);
    connect(CommandContainerPort::instance(), &CommandContainerPort::doOperation_Notify, this,
            &DigHoleOp::doOperationSlot);
}

void DigHoleOp::supportModeSwitchSlot(bool)
{
    digHoleAppending = false;
}

void DigHoleOp::doOperationSlot(QString, QString)
{
    digHoleAppending = false;
}

void DigHoleOp::setDigHoleAppending()
{
    digHoleAppending = true;
    // The clicks pick on the baked meshes. The frames go on drawing while the
    // panel waits, so the bake takes the render mutex; a model deleted and
    // not yet freed by a frame is left alone.
    GuiRenderLock frame;
    for (Model* model : ModelSet::getInstance()->models())
        if (!model->_m_deleted)
            model->applyTransform(false, nullptr, nullptr);
}

void DigHoleOp::clearDigHoldAppending()
{
    DialogManage* dialogs = DialogManage::getInstance();
    if (dialogs->getDialogDigHoleProVisible())
        dialogs->setDialogDigHoleProVisible(false);
    digHoleAppending = false;
}

// Goes through the text so that paramText and the parsed fields agree. Shape 0, size 3, depth 10,
// keep and direction 1 give "-1,3,10,88,0,1,1,0": the side count, wall angle and rotation are
// fixed here.
void DigHoleOp::setDigHolePara(int shape, float holeSize, float depth, bool keep, int direction)
{
    paramText = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
                    .arg(-1)
                    .arg(number(holeSize))
                    .arg(number(depth))
                    .arg(88)
                    .arg(0)
                    .arg(keep ? 1 : 0)
                    .arg(direction)
                    .arg(shape);
    parseParams(paramText);
}

HoleMarkerPort::MarkerShape DigHoleOp::markerShape() const
{
    MarkerShape shape;
    shape.size = size;
    shape.depth = maxDepth;
    shape.sides = DigHoleCutter::sidesFor(segmentCount, type);
    shape.freeAxis = segmentCount == -1;
    shape.rotation = rotation;
    shape.farScale = farScale;
    return shape;
}

// Text of fewer than seven fields changes nothing. The lower limit on size keeps the half-size
// below positive and the division by size defined.
void DigHoleOp::parseParams(const QString& text)
{
    const QStringList f = text.split(QLatin1Char(','));
    if (f.size() <= 6)
        return;
    segmentCount = intField(f, 0);
    size = std::max(0.1f, floatField(f, 1));
    maxDepth = floatField(f, 2);
    // The wall angle is in degrees from the hole's cross-section, so 88 leaves a taper of 2
    // degrees. With size 3 and depth 10 the far end is 3 - 2 * tan(2°) * 10, about 2.3, and
    // farScale about 0.77. At depth 50 the limit below applies instead and leaves 0.02 of the
    // size.
    const double wall = std::clamp(double(floatField(f, 3)) * M_PI / 180.0, 0.0, M_PI / 2);
    double taper = M_PI / 2 - wall;
    // At least 0.01 mm of half-size stays at the far end.
    if (maxDepth > 0)
        taper = std::min(taper, std::atan((size * 0.5 - 0.01) / maxDepth));
    taperAngle = float(std::max(0.0, taper));
    rotation = float(double(floatField(f, 4)) * M_PI / 180.0);
    keepHole = intField(f, 5) != 0;
    farScale = float((size - 2.0 * std::tan(double(taperAngle)) * maxDepth) / size);
    perspective = intField(f, 6);
    // Seven fields leave the type as it was last set.
    if (f.size() == 8)
        type = intField(f, 7);
}

QVector3D DigHoleOp::recordDirection(const OperationRecord& record)
{
    return QVector3D(float(record.params[directionSlot]), float(record.params[directionSlot + 1]),
                     float(record.extraValue.real));
}

// Mouse coordinates are scaled to device pixels and mapped to -1..1, with y flipped because it
// runs downwards on screen. The result points from the scene towards the viewer, as the normal of
// a face seen from outside does.
QVector3D DigHoleOp::lineOfSight_() const
{
    const WindowOpHub* view = WindowOpHub::getInstance();
    const double r = view->devicePixelRatio;
    const double w = std::max(1, view->viewportWidth), h = std::max(1, view->viewportHeight);
    const double x = 2.0 * r * view->mousePos.x() / w - 1.0;
    const double y = 2.0 * (h - r * view->mousePos.y() - 1.0) / h - 1.0;
    QVector3D nearer, farther;
    screenToRay(x, y, &nearer, &farther);
    return (nearer - farther).normalized();
}

// The "params" kind only updates the settings and returns false with the record untouched; any
// other kind is taken as a click.
bool DigHoleOp::gatherOperation(OperationRecord& record, QString kind, QString value)
{
    if (kind == QLatin1String("params")) {
        const QStringList fields = value.split(QLatin1Char(','));
        if (fields.size() > 6) {
            paramText = value;
            parseParams(paramText);
        } else {
            qCWarning(meshEditLog) << "Error !!!dig hole para size:" << fields.size();
        }
        return false;
    }
    WindowOpHub* view = WindowOpHub::getInstance();
    Model* model = view->hoveredModel;
    if (!model || view->hoveredFaceIndex == -1 || !isLiveModel(model))
        return false;
    record.text = paramText;
    const QVector3D p = view->pickPoint, n = view->pickNormal;
    const QString line = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8")
                             .arg(paramText)
                             .arg(ModelSet::getInstance()->indexOf(model))
                             .arg(number(p.x()), number(p.y()), number(p.z()))
                             .arg(number(n.x()), number(n.y()), number(n.z()));
    // Never merged: each drilled hole is a step of its own in the replay.
    CommandRecorderPort::instance()->record(QStringLiteral("@digHole"), line, false);
    record.model = model;
    const QVector3D direction = perspective == 1 ? lineOfSight_() : n.normalized();
    // The recorded line keeps the scene point, the record the point relative to the model: a pick
    // at z 9 on a model at z 0 with lift 4 is stored as 5.
    const QVector3D point = p - (model->_m_position + QVector3D(0, 0, model->_m_lift));
    for (int i = 0; i < 3; ++i)
        record.params[pointSlot + i] = double(point[i]);
    record.params[directionSlot] = double(direction.x());
    record.params[directionSlot + 1] = double(direction.y());
    record.extraValue.real = double(direction.z());
    return true;
}

void DigHoleOp::redo(OperationRecord& record)
{
    if (!isFirstRun()) {
        replayRun(record);
        return;
    }
    if (!record.liveModel())
        return;
    // The panel may have changed since the click, so the fields are set back from the record
    // before the job copies them.
    parseParams(record.text);
    openRun(record);
    queueJob(new DigHoleJob(this, record));
}

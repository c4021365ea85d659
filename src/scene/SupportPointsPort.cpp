/*
 * Passes every request for the port to one file-wide slot. The base-class answers agree with each
 * other: a null buffer goes with a count of 0 and an empty coordinate list, so a caller sees a
 * model without points.
 */
#include "scene/SupportPointsPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SupportPointsPort> supportPointsPortSlot;
} // namespace

SupportPointsPort* SupportPointsPort::instance() { return supportPointsPortSlot.get(); }
void SupportPointsPort::install(SupportPointsPort* port) { supportPointsPortSlot.install(port); }
void SupportPointsPort::installMaker(SupportPointsPort* (*maker)()) { supportPointsPortSlot.installMaker(maker); }
SupportPointsPort::~SupportPointsPort() { supportPointsPortSlot.uninstall(this); }

QOpenGLBuffer* SupportPointsPort::pointsVertexBuffer(Model*) { return nullptr; }
int SupportPointsPort::pointCount(Model*) { return 0; }
QVector<float> SupportPointsPort::pointCoordinates(Model*) { return {}; }

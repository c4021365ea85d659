/*
 * Passes access to the port and its installation on to one file-local slot, and supplies the base
 * class's own answers.
 */
#include "view/SupportPointsPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SupportPointsPort> slot;
} // namespace

SupportPointsPort* SupportPointsPort::instance() { return slot.get(); }
void SupportPointsPort::install(SupportPointsPort* port) { slot.install(port); }
void SupportPointsPort::installMaker(SupportPointsPort* (*maker)()) { slot.installMaker(maker); }
SupportPointsPort::~SupportPointsPort() { slot.uninstall(this); }

// These three agree on there being no points: no buffer, a count of 0, empty coordinates.
QOpenGLBuffer* SupportPointsPort::pointsVertexBuffer(Model*) { return nullptr; }
int SupportPointsPort::pointCount(Model*) { return 0; }
QVector<float> SupportPointsPort::pointCoordinates(Model*) { return {}; }

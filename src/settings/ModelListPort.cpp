#include "settings/ModelListPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ModelListPort> slot;
} // namespace

ModelListPort* ModelListPort::instance() { return slot.get(); }
void ModelListPort::install(ModelListPort* port) { slot.install(port); }
void ModelListPort::installMaker(ModelListPort* (*maker)()) { slot.installMaker(maker); }
ModelListPort::~ModelListPort() { slot.uninstall(this); }

void ModelListPort::setSelectAll(bool) {}
void ModelListPort::openProject(QString) {}
void ModelListPort::resetProject() {}
void ModelListPort::deleteModelbyUniqueName(QString) {}

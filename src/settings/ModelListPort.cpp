/*
 * Routes the static access points of the port to one slot private to this file, which the
 * destructor also leaves, and gives four of the port's operations empty bodies for implementations
 * that do not override them.
 */
#include "settings/ModelListPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ModelListPort> modelListPortSlot;
} // namespace

ModelListPort* ModelListPort::instance() { return modelListPortSlot.get(); }
void ModelListPort::install(ModelListPort* port) { modelListPortSlot.install(port); }
void ModelListPort::installMaker(ModelListPort* (*maker)()) { modelListPortSlot.installMaker(maker); }
ModelListPort::~ModelListPort() { modelListPortSlot.uninstall(this); }

void ModelListPort::setSelectAll(bool) {}
void ModelListPort::openProject(QString) {}
void ModelListPort::resetProject() {}
void ModelListPort::deleteModelbyUniqueName(QString) {}

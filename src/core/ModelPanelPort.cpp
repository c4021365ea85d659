#include "core/ModelPanelPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ModelPanelPort> slot;
} // namespace

ModelPanelPort* ModelPanelPort::instance() { return slot.get(); }
void ModelPanelPort::install(ModelPanelPort* panels) { slot.install(panels); }
void ModelPanelPort::installMaker(ModelPanelPort* (*maker)()) { slot.installMaker(maker); }
ModelPanelPort::~ModelPanelPort() { slot.uninstall(this); }

// Without a window there are no panels to update or models to copy into.
void ModelPanelPort::updateCurrentModel(Model*) {}
void ModelPanelPort::setToolVisible(const QString&) {}
void ModelPanelPort::duplicateCurrentModel(int, bool, QVector<Model*>) {}

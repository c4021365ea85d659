#include "core/ModelPanelPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<ModelPanelPort> modelPanelPortSlot;
} // namespace

ModelPanelPort* ModelPanelPort::instance() { return modelPanelPortSlot.get(); }
void ModelPanelPort::install(ModelPanelPort* panels) { modelPanelPortSlot.install(panels); }
void ModelPanelPort::installMaker(ModelPanelPort* (*maker)()) { modelPanelPortSlot.installMaker(maker); }
ModelPanelPort::~ModelPanelPort() { modelPanelPortSlot.uninstall(this); }

// Without a window there are no panels to update or models to copy into.
void ModelPanelPort::updateCurrentModel(Model*) {}
void ModelPanelPort::setToolVisible(const QString&) {}
void ModelPanelPort::duplicateCurrentModel(int, bool, QVector<Model*>) {}

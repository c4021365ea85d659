#include "slicer/SignalHubPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SignalHubPort> slot;
} // namespace

SignalHubPort* SignalHubPort::instance() { return slot.get(); }
void SignalHubPort::install(SignalHubPort* hub) { slot.install(hub); }
void SignalHubPort::installMaker(SignalHubPort* (*maker)()) { slot.installMaker(maker); }
SignalHubPort::~SignalHubPort() { slot.uninstall(this); }

void SignalHubPort::setFourViewsFlag(bool value)
{
    fourViewsFlag = value;
    emit fourViewsFlag_Notify();
}

void SignalHubPort::setSaveSelectModelFlag(bool value)
{
    saveSelectModelFlag = value;
    emit saveSelectModelFlag_Notify();
}

void SignalHubPort::setJumpLayerShow(int value)
{
    jumpLayerShow = value;
    emit jumpLayerShow_Notify();
}

void SignalHubPort::setDeleteIslandFlag(bool value)
{
    deleteIslandFlag = value;
    emit deleteIslandFlag_Notify();
}

void SignalHubPort::setIslandThumbObjName(const QString& value)
{
    islandThumbObjName = value;
    emit islandThumbObjName_Notify();
}

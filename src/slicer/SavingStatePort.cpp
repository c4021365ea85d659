/*
 * Every static call and the destructor go through one file-local slot, shared by the whole
 * program.
 */
#include "slicer/SavingStatePort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<SavingStatePort> savingStatePortSlot;
} // namespace

SavingStatePort* SavingStatePort::instance() { return savingStatePortSlot.get(); }
void SavingStatePort::install(SavingStatePort* port) { savingStatePortSlot.install(port); }
void SavingStatePort::installMaker(SavingStatePort* (*maker)()) { savingStatePortSlot.installMaker(maker); }
// Runs after derived destructors, so only the base part remains here.
SavingStatePort::~SavingStatePort() { savingStatePortSlot.uninstall(this); }

#include "io/TranslationEditorPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<TranslationEditorPort> slot;
} // namespace

TranslationEditorPort* TranslationEditorPort::instance() { return slot.get(); }
void TranslationEditorPort::install(TranslationEditorPort* port) { slot.install(port); }
void TranslationEditorPort::installMaker(TranslationEditorPort* (*maker)()) { slot.installMaker(maker); }
TranslationEditorPort::~TranslationEditorPort() { slot.uninstall(this); }

void TranslationEditorPort::importPoFile(QString) {}
bool TranslationEditorPort::writePoFile(QString) { return false; }

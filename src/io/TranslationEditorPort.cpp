/*
 * Keeps the installed editor, or its maker, in one file-wide slot that the static methods forward
 * to.
 */
#include "io/TranslationEditorPort.h"

#include "platform/PortSlot.h"

namespace {
PortSlot<TranslationEditorPort> translationEditorPortSlot;
} // namespace

TranslationEditorPort* TranslationEditorPort::instance() { return translationEditorPortSlot.get(); }
void TranslationEditorPort::install(TranslationEditorPort* port) { translationEditorPortSlot.install(port); }
void TranslationEditorPort::installMaker(TranslationEditorPort* (*maker)()) { translationEditorPortSlot.installMaker(maker); }
// Takes this object out of the slot, so callers are not left with a dangling pointer.
TranslationEditorPort::~TranslationEditorPort() { translationEditorPortSlot.uninstall(this); }

void TranslationEditorPort::importPoFile(QString) {}
bool TranslationEditorPort::writePoFile(QString) { return false; }

#include "settings/GlobalParaPort.h"

#include "platform/PortSlot.h"
#include "settings/ConfigSet.h"

namespace {
PortSlot<GlobalParaPort> slot;
} // namespace

GlobalParaPort* GlobalParaPort::instance() { return slot.get(); }
void GlobalParaPort::install(GlobalParaPort* port) { slot.install(port); }
void GlobalParaPort::installMaker(GlobalParaPort* (*maker)()) { slot.installMaker(maker); }
GlobalParaPort::~GlobalParaPort() { slot.uninstall(this); }

QString GlobalParaPort::getLanguageName() const
{
    return ConfigSet::getInstance()->getGlobalConfParaS(QStringLiteral("languageName"));
}

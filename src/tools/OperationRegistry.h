#pragma once

#include <QStringList>

class ToolsProxy;

// Creates every named operation and registers it with the proxy. The one
// place that refers to the operation classes, so the linker keeps them all.
void registerOperations(ToolsProxy* proxy);

// Every registered name, in registration order.
const QStringList& operationNames();

#pragma once

#include <QStringList>

class ToolsBase;
class ToolsProxy;

// Creates every named operation and registers it with the proxy. The one
// place that refers to the operation classes, so the linker keeps them all.
void registerOperations(ToolsProxy* proxy);

// Makes the operation of one name.
using OperationMaker = ToolsBase* (*)();

// Operations of the folders above this one are made by their own folder,
// which hands its makers in at start-up (a folder here cannot name them).
// The name must be one of operationNames(); false otherwise. When the proxy
// exists already, the operation is made and registered at once.
bool installOperationMaker(const QString& name, OperationMaker maker);

// Every registered name, in registration order.
const QStringList& operationNames();

#include "net/NetSendClientBase.h"

NetSendClientBase::NetSendClientBase(Generation generation, QObject* parent) : QObject(parent), kind(generation) {}

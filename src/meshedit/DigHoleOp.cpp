#include "meshedit/DigHoleOp.h"

DigHoleOp* DigHoleOp::getInstance()
{
    static DigHoleOp* instance = new DigHoleOp();
    return instance;
}

DigHoleOp::DigHoleOp() : ToolsBase(QStringLiteral("digHole")) {}

void DigHoleOp::clearDigHoldAppending()
{
    digHoleAppending = false;
}

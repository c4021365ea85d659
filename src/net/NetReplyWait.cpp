#include "net/NetReplyWait.h"

NetReplyWait::NetReplyWait(QObject* parent) : QObject(parent)
{
    quiet.setSingleShot(true);
    connect(&quiet, &QTimer::timeout, this, &NetReplyWait::quietEnded_);
}

void NetReplyWait::replyHeard()
{
    owed = false;
    // The printer is still talking: the silence that gives up starts again.
    if (!held.isEmpty())
        quiet.start(quietMs);
}

void NetReplyWait::startWhenSettled(std::function<void()> start)
{
    held.append(std::move(start));
    releaseWhileSettled_();
}

void NetReplyWait::check()
{
    releaseWhileSettled_();
}

void NetReplyWait::quietEnded_()
{
    if (beforeGivingUp)
        beforeGivingUp();
    if (held.isEmpty())
        return;
    owed = false;
    listing = false;
    releaseWhileSettled_();
}

// A start that sends nothing (its exchange was called off) lets the next go.
void NetReplyWait::releaseWhileSettled_()
{
    while (!held.isEmpty() && settled()) {
        const std::function<void()> start = held.takeFirst();
        start();
    }
    if (held.isEmpty())
        quiet.stop();
    else if (!quiet.isActive())
        quiet.start(quietMs);
}

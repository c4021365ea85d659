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
    if (held)
        quiet.start(quietMs);
}

void NetReplyWait::startWhenSettled(std::function<void()> start)
{
    held = std::move(start);
    if (settled()) {
        release_();
        return;
    }
    quiet.start(quietMs);
}

void NetReplyWait::dropHeld()
{
    held = nullptr;
    quiet.stop();
}

void NetReplyWait::check()
{
    if (held && settled())
        release_();
}

void NetReplyWait::quietEnded_()
{
    if (beforeGivingUp)
        beforeGivingUp();
    if (!held)
        return;
    owed = false;
    listing = false;
    release_();
}

void NetReplyWait::release_()
{
    quiet.stop();
    const std::function<void()> start = std::move(held);
    held = nullptr;
    start();
}

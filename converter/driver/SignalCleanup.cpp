#include "driver/SignalCleanup.h"

#include <climits>
#include <pthread.h>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The handler may only touch what is ready before it can run: a fixed buffer
// and a flag, and only async-signal-safe calls.
char pendingPath[PATH_MAX];
volatile std::sig_atomic_t pathSet = 0;

extern "C" void removeAndResend(int signal)
{
    if (pathSet)
        unlink(pendingPath);
    // The handler was reset on entry: the signal, blocked until this
    // returns, then ends the process with its usual status.
    raise(signal);
}

void installHandlers()
{
    static bool installed = false;
    if (installed)
        return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = removeAndResend;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGINT);
    for (int signal : {SIGTERM, SIGINT}) {
        // A signal the starter told us to ignore stays ignored.
        struct sigaction previous;
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
    installed = true;
}

} // namespace

bool SignalCleanup::removeOnSignal(const std::string& path)
{
    pathSet = 0;
    if (path.size() >= sizeof pendingPath)
        return false;
    std::memcpy(pendingPath, path.c_str(), path.size() + 1);
    installHandlers();
    pathSet = 1;
    return true;
}

void SignalCleanup::forget()
{
    pathSet = 0;
}

SignalCleanup::Hold::Hold()
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGINT);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalCleanup::Hold::~Hold()
{
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

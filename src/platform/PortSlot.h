#pragma once

#include <atomic>
#include <mutex>

// The implementation behind a port: a lower layer's interface that an upper
// layer implements and start-up installs, either as an object or as a maker
// (the implementation's getInstance) that is called on first use, so that an
// upper singleton is still made only when something needs it. Until either
// is installed (and in programs without the upper layer) the port's own
// inert implementation answers, made on first use and kept until exit.
//
// Each port keeps one slot in its own source file, so every library that
// calls the port reaches the same implementation.
template <typename Port>
class PortSlot
{
public:
    using Maker = Port* (*)();

    Port* get()
    {
        if (Port* port = installed_.load(std::memory_order_acquire))
            return port;
        if (Maker maker = maker_.load(std::memory_order_acquire)) {
            Port* made = maker();
            Port* expected = nullptr;
            installed_.compare_exchange_strong(expected, made);
            return made;
        }
        std::call_once(inertMade_, [this] { inert_ = new Port(); });
        return inert_;
    }
    void install(Port* port) { installed_.store(port, std::memory_order_release); }
    void installMaker(Maker maker)
    {
        maker_.store(maker, std::memory_order_release);
        installed_.store(nullptr, std::memory_order_release);
    }
    // A port being destroyed leaves the slot to its maker or the inert one.
    void uninstall(Port* port) { installed_.compare_exchange_strong(port, nullptr); }

private:
    std::atomic<Port*> installed_{nullptr};
    std::atomic<Maker> maker_{nullptr};
    std::once_flag inertMade_;
    Port* inert_ = nullptr;
};

#include "support/SupportEngine.h"

#include <atomic>

namespace {
std::atomic<SupportEngine::Factory> installedFactory{nullptr};
} // namespace

SupportEngine* SupportEngine::create()
{
    const Factory factory = installedFactory.load(std::memory_order_acquire);
    return factory ? factory() : nullptr;
}

void SupportEngine::installFactory(Factory factory)
{
    installedFactory.store(factory, std::memory_order_release);
}

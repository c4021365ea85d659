#pragma once

#include <memory>
#include <string>

#include "driver/DynamicFactory.h"
#include "driver/DynamicObject.h"

// A new object of the class registered under name, as the interface the
// caller needs; empty when nothing was made or it lacks that interface.
template <typename Interface>
std::shared_ptr<Interface> createAs(const std::string& name)
{
    std::unique_ptr<DynamicObject> object(DynamicFactory::Instance().Create(name));
    auto* cast = dynamic_cast<Interface*>(object.get());
    if (!cast)
        return nullptr;
    object.release();
    return std::shared_ptr<Interface>(cast);
}

#pragma once

// Root of every object the factory makes by name. Only the virtual destructor
// matters: callers delete through this base and cast to the interface they
// need.
class DynamicObject
{
public:
    virtual ~DynamicObject() = default;
};

#pragma once
// Stop request of long mesh operations, polled once per unit of work.

#include <memory>

class CancelFunc {
public:
    virtual int cancel_progress() = 0;
    virtual std::shared_ptr<bool> get_cancel_flag() = 0;

protected:
    // Not virtual: cancel objects are never deleted through this base.
    ~CancelFunc() = default;
};

#pragma once
// Cancel object that never asks to stop.

#include "formats/CancelFunc.h"

class dummy_cancel_func : public CancelFunc {
public:
    virtual ~dummy_cancel_func() = default;
    int cancel_progress() override { return 0; }
    std::shared_ptr<bool> get_cancel_flag() override { return std::make_shared<bool>(false); }
};

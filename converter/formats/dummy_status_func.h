#pragma once
// Progress sink that ignores everything; the readers and writers recognise
// it and skip their calls.

#include "formats/StatusFunc.h"

class dummy_status_func : public StatusFunc {
public:
    dummy_status_func() = default;
    explicit dummy_status_func(const std::string& text) { msg = Msg(text); }
    void max_progress_steps(int) override {}
    void curr_progress_step(int) override {}
    void call_progress(int, const Msg&) override {}
};

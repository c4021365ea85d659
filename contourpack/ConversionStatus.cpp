/*
 * Keeps one process-wide state and percentage for a conversion; requestCancel() and
 * claimCompletion() both try to move the state on from Running, so only one of them can take it.
 */
#include "ConversionStatus.h"

ConversionStatus& ConversionStatus::instance()
{
    static ConversionStatus status;
    return status;
}

void ConversionStatus::begin()
{
    percent_ = 0;
    state_ = State::Running;
}

void ConversionStatus::end(bool succeeded)
{
    state_ = State::Idle;
    percent_ = succeeded ? 100 : 0;
}

void ConversionStatus::setProgress(int percent)
{
    percent_ = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
}

int ConversionStatus::progress() const
{
    return percent_;
}

bool ConversionStatus::requestCancel()
{
    State expected = State::Running;
    // A failed exchange loads the actual state into expected, so a repeated request still returns
    // true.
    return state_.compare_exchange_strong(expected, State::CancelRequested)
           || expected == State::CancelRequested;
}

bool ConversionStatus::cancelRequested() const
{
    return state_ == State::CancelRequested;
}

bool ConversionStatus::claimCompletion()
{
    State expected = State::Running;
    return state_.compare_exchange_strong(expected, State::Completing);
}

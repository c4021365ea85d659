#ifndef CONTOURPACK_CONVERSIONSTATUS_H
#define CONTOURPACK_CONVERSIONSTATUS_H

#include <atomic>

// Progress and cancel request of the conversion in flight. The converting
// thread writes it, Result() reads it from the caller's polling thread, so
// every member is atomic and nothing else is shared.
class ConversionStatus
{
public:
    static ConversionStatus& instance();

    // A new conversion starts: progress 0, taking cancel requests.
    void begin();
    // The conversion ended; a successful one leaves the progress at 100.
    void end(bool succeeded);

    void setProgress(int percent);
    int progress() const;

    // Only a running conversion that has not yet claimed its completion can
    // take a cancel request; true when the request was taken.
    bool requestCancel();
    bool cancelRequested() const;
    // Stops taking cancel requests before the result is put in place, so an
    // accepted request is never followed by a completed conversion; false
    // when a request came first.
    bool claimCompletion();

private:
    enum class State { Idle, Running, CancelRequested, Completing };

    ConversionStatus() = default;

    std::atomic<State> state_{State::Idle};
    std::atomic<int> percent_{0};
};

#endif

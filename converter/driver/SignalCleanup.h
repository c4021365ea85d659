#pragma once

#include <csignal>
#include <string>

// Removes one file when the process is stopped by SIGTERM or SIGINT, then
// lets the signal end the process as it would have. Holds one path at a
// time; the handlers stay installed once set.
class SignalCleanup
{
public:
    // False when the path is too long to be held for the handler.
    [[nodiscard]] static bool removeOnSignal(const std::string& path);
    static void forget();

    // Holds SIGTERM and SIGINT back on this thread while it lives, so that a
    // file created and handed to removeOnSignal meanwhile cannot be missed.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        sigset_t previous_;
    };

private:
    SignalCleanup() = delete;
};

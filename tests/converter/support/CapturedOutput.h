#pragma once

#include <functional>
#include <string>

// Runs the work with the process's standard output (fd 1) or standard error
// (fd 2) sent to a temporary file and returns what was written there.
std::string captureOutput(int fd, const std::function<void()>& work);

#pragma once

#include <string>

// Lower-cases ASCII letters only; other bytes (UTF-8 included) stay as they are.
std::string asciiLower(std::string text);

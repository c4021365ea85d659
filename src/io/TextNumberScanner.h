#pragma once

#include <cstdint>

// Reads numbers from one line of a text mesh file, independent of the
// process locale (the application sets the user's locale at start-up).
class TextNumberScanner
{
public:
    explicit TextNumberScanner(const char* text) : cursor(text) {}

    void skipBlanks();
    // The float at the cursor, then skips the blanks after it; 0 when none
    // (the cursor stays).
    float readFloat();
    // A decimal integer at the cursor (no base prefixes: "010" is ten);
    // false when there is none. Digits run on saturate at INT64_MAX.
    bool readDecimal(int64_t* value);
    // Moves just past the next blank or tab; false when none follows.
    bool skipPastNextBlank();
    const char* position() const { return cursor; }

private:
    const char* cursor;
};

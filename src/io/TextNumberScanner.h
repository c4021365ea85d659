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
    // A mesh file's coordinate: readFloat's value, but NaN when a token that
    // is no number stands at the cursor, so that the triangles on the vertex
    // are left out and counted rather than drawn through 0. At the end of the
    // line it is 0, as readFloat gives.
    float readCoordinate();
    // A decimal integer at the cursor (no base prefixes: "010" is ten);
    // false when there is none. Digits run on saturate at INT64_MAX.
    bool readDecimal(int64_t* value);
    // Moves just past the next blank or tab; false when none follows.
    bool skipPastNextBlank();
    const char* position() const { return cursor; }

private:
    const char* cursor;
};

#pragma once

#include <climits>
#include <cstdint>

// The words of one G-code line. A word the line does not give keeps its
// unset value: gcodeUnsetFloat for floats, gcodeUnsetInt for ints.
inline constexpr float gcodeUnsetFloat = 1.17549435e-38f;  // bit pattern 0x00800000
inline constexpr int gcodeUnsetInt = INT_MIN;

struct GcodeLine
{
    float x, y, z, e, a, b, f, s, p, d, c, r;
    float i;
    int iInt;
    int lineNumber;
    char command;  // 'G', 'M', 'T' or 0
    int code;
    int tool;      // a T written after another command
    int checksum;
    bool checksumMismatch;
    const char* text;  // NUL-terminated, points into the line buffer
    int textLength;
    const char* lineStart;
    int lineLength;

    void reset();
    static bool isSet(float value) { return value != gcodeUnsetFloat; }
    static bool isSet(int value) { return value != gcodeUnsetInt; }
};

// Parses one line in place: buffer[length] is overwritten with NUL, as is the
// byte after a text argument, so the buffer must hold length + 1 bytes.
// Returns false on a syntax error; the words read before it stay in `line`.
bool parseGcodeLine(char* buffer, int length, GcodeLine& line);

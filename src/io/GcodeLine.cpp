/*
 * Parses one G-code line in place, word by word: run skips blanks, dispatch_ picks a reader by
 * letter, and the reader stores the value and returns where it stopped, which is where the next
 * word is looked for. Text arguments are cut out by writing NULs into the buffer, and a running
 * XOR makes up for the bytes lost so that a later checksum still matches. The buffer's closing NUL
 * is what stops the scans, so run writes it before anything else.
 */
#include "io/GcodeLine.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using CharSet = std::array<bool, 128>;

constexpr CharSet makeCharSet(const char* members, bool withNul)
{
    CharSet set{};
    for (const char* p = members; *p; ++p)
        set[static_cast<unsigned char>(*p)] = true;
    set[0] = withNul;
    return set;
}

constexpr CharSet numberStartSet = makeCharSet("0123456789.-+ ", false);
// What may follow a number. N, G, M and F may touch the word before, so G1F1200 parses, while G1X5
// is a syntax error.
constexpr CharSet wordEndSet = makeCharSet(" \t\n\r;#(/*$NGMF", true);

bool inSet(const CharSet& set, char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 128 && set[u];
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bytes of 128 and more count as below '!' (they are skipped or rejected).
bool isBelowBang(char c)
{
    return static_cast<unsigned char>(c) < '!' || static_cast<unsigned char>(c) >= 128;
}

// An integer with optional sign: decimal, hexadecimal after 0x, octal after a
// leading 0. Returns where it stopped; `from` itself when nothing was read.
char* readInt(char* from, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(from, &end, 0);
    value = static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
    return end;
}

// A decimal float with the point as separator whatever the locale.
char* readFloat(char* from, float& value)
{
    // Set before any test, so in G28 X Y0 the bare X counts as given, with the value 0.
    value = 0.0f;
    char* p = from;
    while (isBlank(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Only digits and a point start a number (no "inf", "nan" or hex).
    if (!isDigit(*p) && !(*p == '.' && isDigit(p[1])))
        return from;
    const char* lineEnd = p + std::strlen(p);
    float parsed = 0.0f;
    const auto result = std::from_chars(p, lineEnd, parsed, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves parsed alone when out of range, so the exponent's sign tells the
        // direction: 1e-60 becomes 0 and 1e60 infinity.
        const char* exponent = p;
        while (exponent < result.ptr && *exponent != 'e' && *exponent != 'E')
            ++exponent;
        const bool tiny = exponent + 1 < result.ptr && exponent[1] == '-';
        parsed = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (result.ec != std::errc()) {
        return from;
    }
    value = negative ? -parsed : parsed;
    return const_cast<char*>(result.ptr);
}

bool isStringArgumentCode(int code)
{
    // After these codes the rest of the line is text, in which ';' or '(' starts no comment.
    switch (code) {
    case 23: case 28: case 29: case 30: case 117: case 5000: case 5001: case 6500:
        return true;
    default:
        return false;
    }
}

// Stop ends the line as valid, without the separator check that GoOn leads to; Fail makes it a
// syntax error.
enum class Outcome { GoOn, Stop, Fail };

struct Step
{
    Outcome outcome;
    char* stop;
};

class LineParser
{
public:
    LineParser(char* buffer, int length, GcodeLine& line)
        : buffer_(buffer), end_(buffer + length), line_(line)
    {
    }

    bool run();

private:
    Step dispatch_(char letter, char* at);
    Step readCommandCode_(char command, char* at);
    Step readTool_(char* at);
    Step readMCode_(char* at);
    Step readStringArgument_(char* at);
    Step readQuoted_(char quote, char* at);
    Step readChecksum_(char* at);
    Step readFloatWord_(float& field, char* at);
    Step readOtherWord_(char* at);
    bool isBadHighByte_(const char* at) const
    {
        // The first four bytes may be high, which lets a three-byte UTF-8 byte order mark pass at
        // the start of a line.
        return static_cast<unsigned char>(*at) >= 128 && at - buffer_ >= 4;
    }

    char* buffer_;
    char* end_;
    GcodeLine& line_;
    // Bytes the parser replaced with NUL, folded into one value so the
    // checksum still covers the line as it was read.
    unsigned char overwrittenXor_ = 0;
};

bool LineParser::run()
{
    *end_ = '\0';
    line_.reset();
    char* p = buffer_;
    while (p < end_ && isBelowBang(*p) && *p != '\0') {
        if (isBadHighByte_(p))
            return false;
        ++p;
    }
    // The checksum is summed from here, so leading blanks take no part in it.
    line_.lineStart = p;
    line_.lineLength = static_cast<int>(end_ - p);

    for (;;) {
        while (isBelowBang(*p)) {
            if (*p == '\n' || *p == '\0')
                return true;
            if (isBadHighByte_(p))
                return false;
            ++p;
        }
        char* afterLetter = p + 1;
        const Step step = dispatch_(*p, afterLetter);
        if (step.outcome == Outcome::Fail)
            return false;
        if (step.outcome == Outcome::Stop)
            return true;
        // The byte after the letter must be able to start a number, and the byte after the word
        // must be able to end it. Once a text was read the test is off, since a quoted word
        // follows neither rule.
        if (!line_.text && (!inSet(numberStartSet, *afterLetter) || !inSet(wordEndSet, *step.stop)))
            return false;
        p = step.stop;
    }
}

Step LineParser::dispatch_(char letter, char* at)
{
    GcodeLine& l = line_;
    switch (letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter) {
    case '#': case '$': case '%': case '(': case '/': case ':': case ';': case '@':
        return {Outcome::Stop, at};
    case 'N':
        return {Outcome::GoOn, readInt(at, l.lineNumber)};
    case 'G':
        // A G after any command fails, whereas an M takes the earlier command's place: G1 M5 ends
        // as M5.
        if (l.command)
            return {Outcome::Fail, at};
        {
            const Step step = readCommandCode_('G', at);
            return {step.stop == at ? Outcome::Fail : Outcome::GoOn, step.stop};
        }
    case 'T':
        return readTool_(at);
    case 'M':
        return readMCode_(at);
    case 'X': return readFloatWord_(l.x, at);
    case 'Y': return readFloatWord_(l.y, at);
    case 'Z': return readFloatWord_(l.z, at);
    case 'E': return readFloatWord_(l.e, at);
    case 'A': return readFloatWord_(l.a, at);
    case 'B': return readFloatWord_(l.b, at);
    case 'F': return readFloatWord_(l.f, at);
    case 'S': return readFloatWord_(l.s, at);
    case 'P': return readFloatWord_(l.p, at);
    case 'R': return readFloatWord_(l.r, at);
    case 'D': return readFloatWord_(l.d, at);
    case 'C': return readFloatWord_(l.c, at);
    // J shares the field of R; of the two, the later on the line wins.
    case 'J': return readFloatWord_(l.r, at);
    case 'I': {
        const Step step = readFloatWord_(l.i, at);
        // The bound is the largest float below 2^31, so the cast cannot overflow; I-3.7 gives -3,
        // and values beyond the bound saturate.
        l.iInt = std::isfinite(l.i) && std::fabs(l.i) < 2147483520.0f ? static_cast<int>(l.i)
                 : (l.i < 0 ? INT_MIN : INT_MAX);
        return step;
    }
    case '\'': case '"':
        return readQuoted_(letter, at);
    case '*':
        return readChecksum_(at);
    default:
        return readOtherWord_(at);
    }
}

Step LineParser::readCommandCode_(char command, char* at)
{
    line_.command = command;
    int code = 0;
    char* stop = readInt(at, code);
    line_.code = stop == at ? 0 : code;
    return {Outcome::GoOn, stop};
}

// A T with no command before it is the command itself; in M104 T1 it fills tool instead, and a
// second such T ends the line.
Step LineParser::readTool_(char* at)
{
    if (!line_.command)
        return readCommandCode_('T', at);
    if (GcodeLine::isSet(line_.tool))
        return {Outcome::Stop, at};
    return {Outcome::GoOn, readInt(at, line_.tool)};
}

Step LineParser::readMCode_(char* at)
{
    line_.command = 0;
    const Step step = readCommandCode_('M', at);
    // Tested here because the text branch below ends in Stop, which skips the test in run.
    if (!inSet(wordEndSet, *step.stop))
        return {Outcome::Fail, step.stop};
    if (isStringArgumentCode(line_.code))
        return readStringArgument_(step.stop);
    return step;
}

Step LineParser::readStringArgument_(char* at)
{
    char* start = at;
    while (start < end_ && isBelowBang(*start) && *start != '\0')
        ++start;
    char* stop = start;
    while (stop < end_ && *stop != '*' && *stop != '\0')
        ++stop;
    char* textEnd = stop;
    while (textEnd > start && isBelowBang(textEnd[-1]))
        --textEnd;
    // An M117 with nothing after it still gets a non-null text of length 0.
    line_.text = start;
    line_.textLength = static_cast<int>(textEnd - start);
    // The checksum covers the bytes as read, so it is checked before the
    // text is terminated (which may overwrite the '*' itself).
    Step step{Outcome::Stop, stop};
    if (*stop == '*')
        step = readChecksum_(stop + 1);
    overwrittenXor_ ^= static_cast<unsigned char>(*textEnd);
    *textEnd = '\0';
    return step;
}

Step LineParser::readQuoted_(char quote, char* at)
{
    char* close = at;
    while (close < end_ && *close != quote && *close != '\0')
        ++close;
    if (*close != quote)
        return {Outcome::Fail, at};
    line_.text = at;
    line_.textLength = static_cast<int>(close - at);
    // The checksum loop reads the NUL as 0, so the quote is folded in here. Parsing resumes behind
    // the NUL, which would otherwise end the line.
    overwrittenXor_ ^= static_cast<unsigned char>(quote);
    *close = '\0';
    return {Outcome::GoOn, close + 1};
}

Step LineParser::readChecksum_(char* at)
{
    char* stop = readInt(at, line_.checksum);
    unsigned char sum = overwrittenXor_;
    // XOR of the bytes before the '*': N1 G1 gives 0x29, so N1 G1*41 matches. A mismatch is no
    // syntax error; the parse returns true and the caller has to look at checksumMismatch.
    for (const char* p = line_.lineStart; p < at - 1; ++p)
        sum ^= static_cast<unsigned char>(*p);
    if (line_.checksum != sum) {
        line_.checksumMismatch = true;
        return {Outcome::Stop, stop};
    }
    return {Outcome::GoOn, stop};
}

Step LineParser::readFloatWord_(float& field, char* at)
{
    return {Outcome::GoOn, readFloat(at, field)};
}

Step LineParser::readOtherWord_(char* at)
{
    if (!line_.command)
        return {Outcome::Fail, at};
    // Read to get past the number: K5 is accepted and dropped after a command, and fails without
    // one.
    float dropped = 0.0f;
    return readFloatWord_(dropped, at);
}

} // namespace

void GcodeLine::reset()
{
    // The struct has no default values, so a field added to it must be unset here too.
    x = y = z = e = a = b = f = s = p = d = c = r = gcodeUnsetFloat;
    i = gcodeUnsetFloat;
    iInt = gcodeUnsetInt;
    lineNumber = gcodeUnsetInt;
    command = 0;
    code = gcodeUnsetInt;
    tool = gcodeUnsetInt;
    checksum = gcodeUnsetInt;
    checksumMismatch = false;
    text = nullptr;
    textLength = 0;
    lineStart = nullptr;
    lineLength = 0;
}

bool parseGcodeLine(char* buffer, int length, GcodeLine& line)
{
    return LineParser(buffer, length, line).run();
}

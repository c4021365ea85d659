#pragma once

#include <QtEndian>

#include <cstring>

// Binary mesh files store 32-bit floats little-endian whatever the machine.

inline float floatAt(const char* at)
{
    const quint32 word = qFromLittleEndian<quint32>(at);
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

inline void putFloat(char* at, float value)
{
    quint32 word;
    std::memcpy(&word, &value, sizeof word);
    qToLittleEndian(word, at);
}

#include "formats/QfsHeaderVersions.h"

// Defined here, not inline, so that each class and its registration live in
// this object file.

uint32_t QfsHeader_20::verByteSize() const
{
    return 96;
}

QfsHeader::Tail QfsHeader_20::tail() const
{
    return Tail::TwoWords;
}

uint32_t QfsHeader_23::verByteSize() const
{
    return 96;
}

QfsHeader::Tail QfsHeader_23::tail() const
{
    return Tail::TwoWords;
}

uint32_t QfsHeader_24::verByteSize() const
{
    return 100;
}

QfsHeader::Tail QfsHeader_24::tail() const
{
    return Tail::ThreeWords;
}

uint32_t QfsHeader_25::verByteSize() const
{
    return 108;
}

QfsHeader::Tail QfsHeader_25::tail() const
{
    return Tail::Extended;
}

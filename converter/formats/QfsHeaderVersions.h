#pragma once

#include "driver/DynamicCreate.h"
#include "formats/QfsHeader.h"

// The HEADER of the four file versions, created by name by the reader and
// writer ("QfsHeader_" and the version digits).

class QfsHeader_20 : public QfsHeader, public DynamicCreate<QfsHeader_20>
{
public:
    uint32_t verByteSize() const override;

protected:
    Tail tail() const override;
};

class QfsHeader_23 : public QfsHeader, public DynamicCreate<QfsHeader_23>
{
public:
    uint32_t verByteSize() const override;

protected:
    Tail tail() const override;
};

class QfsHeader_24 : public QfsHeader, public DynamicCreate<QfsHeader_24>
{
public:
    uint32_t verByteSize() const override;

protected:
    Tail tail() const override;
};

class QfsHeader_25 : public QfsHeader, public DynamicCreate<QfsHeader_25>
{
public:
    uint32_t verByteSize() const override;

protected:
    Tail tail() const override;
};

#pragma once

#include "driver/DynamicCreate.h"
#include "formats/QfsArea.h"

// The area tables of the four file versions, created by name by the reader
// and writer ("QfsArea_" and the version digits).

class QfsArea_20 : public QfsArea, public DynamicCreate<QfsArea_20>
{
public:
    uint32_t verAreaNum() override { return area_count = 4; }
    uint32_t verByteSize() const override { return 48; }
    bool hasArea(Area area) const override;
    // Version 2.0 is stored as the word 1.
    bool streamOut(simple::file_ostream<true>& out) override;
    bool streamOut(simple::mem_ostream<true>& out) override;

protected:
    const std::vector<Area>& tableSlots() const override;
};

class QfsArea_23 : public QfsArea, public DynamicCreate<QfsArea_23>
{
public:
    uint32_t verAreaNum() override { return area_count = 5; }
    uint32_t verByteSize() const override { return 48; }
    bool hasArea(Area area) const override;

protected:
    const std::vector<Area>& tableSlots() const override;
};

class QfsArea_24 : public QfsArea, public DynamicCreate<QfsArea_24>
{
public:
    uint32_t verAreaNum() override { return area_count = 8; }
    uint32_t verByteSize() const override { return 52; }
    bool hasArea(Area area) const override;

protected:
    const std::vector<Area>& tableSlots() const override;
};

class QfsArea_25 : public QfsArea, public DynamicCreate<QfsArea_25>
{
public:
    uint32_t verAreaNum() override { return area_count = 9; }
    uint32_t verByteSize() const override { return 20 + 4 * area_count; }
    bool hasArea(Area area) const override;

protected:
    const std::vector<Area>& tableSlots() const override;
};

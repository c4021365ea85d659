#pragma once

#include "driver/MachineLcd.h"

#include <string>
#include <vector>

// An ordered table of printer models, found by name (case-insensitive, with
// or without the firm word) or by position; every miss gives the default row.
class MachineLcdMap
{
public:
    MachineLcdMap();
    explicit MachineLcdMap(std::vector<MachineLcd> rows);
    MachineLcdMap(const MachineLcdMap& other) = default;
    MachineLcdMap& operator=(const MachineLcdMap& other) = default;

    const MachineLcd& at(const std::string& name) const;
    const MachineLcd& at(int32_t index) const;
    const MachineLcd& operator[](const std::string& name) const { return at(name); }
    const MachineLcd& operator[](int32_t index) const { return at(index); }
    bool find(const std::string& name) const;
    int32_t size() const { return int32_t(m_rows.size()); }

    const MachineLcd& defaultRow() const { return m_default; }

private:
    const MachineLcd* match_(const std::string& name) const;

    std::vector<MachineLcd> m_rows;
    MachineLcd m_default;
};

/*
 * Finds printer models by comparing reduced names: the asked name and each row's name pass through
 * the same reduction, so rows keep their full spelling. The name lookups share one linear scan,
 * and a miss there or an index out of range yields a reference to the map's own default row, valid
 * only while the map lives.
 */
#include "driver/MachineLcdMap.h"

#include "driver/AsciiCase.h"
#include "driver/LumoraMachines.h"

// Lower-cased; a name holding the firm word loses its first nine characters,
// so that "Kestrano Lumora X" and "Lumora X" name the same printer.
static std::string simple_machine_name(const std::string& name)
{
    static const std::string firmWord = "kestrano ";
    std::string simple = asciiLower(name);
    if (simple.find(firmWord) != std::string::npos)
        simple.erase(0, firmWord.size());
    return simple;
}

MachineLcdMap::MachineLcdMap() : m_default(LumoraCutomMachine) {}

MachineLcdMap::MachineLcdMap(std::vector<MachineLcd> rows) : m_rows(std::move(rows)), m_default(LumoraCutomMachine) {}

const MachineLcd* MachineLcdMap::match_(const std::string& name) const
{
    const std::string key = simple_machine_name(name);
    // Row order matters: of two rows that reduce to the same name, the earlier one is found.
    for (const MachineLcd& row : m_rows) {
        if (simple_machine_name(row.name) == key)
            return &row;
    }
    return nullptr;
}

const MachineLcd& MachineLcdMap::at(const std::string& name) const
{
    const MachineLcd* row = match_(name);
    return row ? *row : m_default;
}

const MachineLcd& MachineLcdMap::at(int32_t index) const
{
    // With an empty table even index 0 ends here.
    if (index < 0 || index >= size())
        return m_default;
    return m_rows[size_t(index)];
}

bool MachineLcdMap::find(const std::string& name) const
{
    return match_(name) != nullptr;
}

/*
 * Works out which printer a file suffix belongs to by splitting each table row's suffix list and
 * comparing the entries. Both lookups walk the table in row order, so the order of the rows
 * decides between printers that share a suffix.
 */
#include "driver/PrinterSuffixes.h"

#include "driver/AsciiCase.h"
#include "driver/LumoraMachines.h"
#include "driver/MachineLcd.h"

#include <algorithm>
#include <cstdint>

std::vector<std::string> PrinterSuffixes::listOf(const std::string& list)
{
    // Starting with one entry means an empty list gives one empty string, not an empty vector;
    // "qfs, lumora" gives "qfs" and "lumora".
    std::vector<std::string> suffixes(1);
    for (char c : list) {
        if (c == ',')
            suffixes.emplace_back();
        else if (c != ' ')
            suffixes.back() += c;
    }
    return suffixes;
}

std::string PrinterSuffixes::ofPath(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

const MachineLcd& PrinterSuffixes::printerFor(const std::string& suffix)
{
    for (int32_t i = 0; i < LumoraMachineMap.size(); ++i) {
        const MachineLcd& row = LumoraMachineMap.at(i);
        const std::vector<std::string> listed = listOf(row.key_suffix);
        if (std::find(listed.begin(), listed.end(), suffix) != listed.end())
            return row;
    }
    return LumoraMachineMap.at(0);
}

std::string PrinterSuffixes::spellingOf(const std::string& suffix)
{
    const std::string lowered = asciiLower(suffix);
    std::string spelling = suffix;
    bool found = false;
    for (int32_t i = 0; i < LumoraMachineMap.size(); ++i) {
        for (const std::string& listed : listOf(LumoraMachineMap.at(i).key_suffix)) {
            // An exact spelling in a later row still beats another-case match remembered from an
            // earlier one.
            if (listed == suffix)
                return suffix;
            if (!found && !listed.empty() && asciiLower(listed) == lowered) {
                spelling = listed;
                found = true;
            }
        }
    }
    return spelling;
}

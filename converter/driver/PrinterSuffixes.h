#pragma once

#include <string>
#include <vector>

class MachineLcd;

// The suffixes the printers of the table give their files, as a reader that
// goes by the suffix sees them: it compares them as they are spelt.
class PrinterSuffixes
{
public:
    // The suffixes of a ", "-separated list, as they are spelt.
    static std::vector<std::string> listOf(const std::string& list);

    // The suffix such a reader sees in a path: the text after its last '.',
    // the whole path without one, spelt as it is.
    static std::string ofPath(const std::string& path);

    // The printer such a reader takes a file with this suffix for: the first
    // whose suffixes spell it exactly, else the table's first.
    static const MachineLcd& printerFor(const std::string& suffix);

    // The suffix as the printers' files spell it: unchanged when a printer
    // spells it so or when none has it in any case, else the spelling of the
    // first printer that has it in another case ("QFMO" gives "qfmo").
    static std::string spellingOf(const std::string& suffix);
};

/*
 * Builds the lookup from printer model name to capability flags out of two fixed name lists. The
 * first list gives both flags true, the second both false, so a model with only one of the two
 * capabilities fits neither list and would need its own insert. A model in neither list gets no
 * entry, which is not the same as an entry with two false flags.
 */
#include "settings/MachineCapabilityTable.h"

namespace {

// Two spellings that differ only in letter case are two keys, so each needs its own entry.
const char* const kFullySupported[] = {
    "default", "CREALITY LD-002R", "CREALITY LD-002H", "CREALITY LD-006", "ELEGOO MARS PRO", "ELEGOO MARS 2",
    "ELEGOO MARS 2 PRO", "ELEGOO MARS 3", "ELEGOO MARS 3 PRO", "ELEGOO SATURN", "ELEGOO SATURN 2",
    "ELEGOO SATURN 8K", "ELEGOO JUPITER", "Phrozen Sonic 4K", "Phrozen Sonic Mighty 4K", "Phrozen Sonic Mini 4K",
    "Phrozen Sonic Mini 8K", "Phrozen Sonic Mega 8K", "QIDI i-box mono", "QIDI 6.08 mono", "QIDI Shadow6.0 Pro",
    "QIDI Shadow5.5", "QIDI S-box", "WanHao CGR MINI MONO", "WanHao CGR MONO", "WanHao CGR Mini Mono",
    "Phenom_Prime", "ELEGOO MARS", "ELEGOO MARS C", "ELEGOO JUPITER", "ELEGOO SATURN S", "EPAX DX1 PRO",
    "EPAX DX10 PRO 5K", "EPAX DX10 PRO 8K/8KW", "EPAX E6", "EPAX E10 4K", "EPAX E10 5K", "EPAX E10 8K",
    "EPAX X1-4K", "EPAX X1-4KS", "EPAX X1K", "EPAX X1", "EPAX X10 2K Color", "EPAX X10 4K", "EPAX X10 5K",
    "EPAX X10 8K/8KW", "EPAX X133 4K", "EPAX X133 6K", "EPAX X156 4K Color", "Peopoly Phenom", "Peopoly Phenom L",
    "Peopoly Phenom Noir", "Peopoly Phenom XXL", "Peopoly Phenom Prime", "QIDI Shadow5.5s",
};

const char* const kUnsupported[] = {
    "Kestrano Lumora Tarvik", "Kestrano Lumora Brenna", "Kestrano Lumora Brenna Quill",
    "Kestrano Lumora Brenna Tarvik", "Kestrano Lumora Oska", "Kestrano Lumora Nulvar", "Flashforge Explorer Max",
    "Longer 3D Orange10", "Longer 3D Orange30", "Longer 3D Orange4K", "Phrozen Shuffle", "Phrozen Shuffle Lite",
    "Phrozen Shuffle 4K", "Phrozen Sonic", "Phrozen Transform", "SparkMaker FHD", "SparkMaker Original",
    "WanHao D7", "WanHao D8", "Zortrax Inkspire", "Flashforge Foto 13.3", "Phrozen Shuffle 16",
    "Phrozen Shuffle XL", "Phrozen Shuffle XL Lite", "Kestrano Lumora", "Flashforge Foto 6.0",
    "Flashforge Foto 8.9", "Phrozen Sonic Mini", "Phrozen Sonic XL 4K", "Voxelab Polaris 5.5",
    "Voxelab Ceres 8.9",
};

} // namespace

QHash<QString, MachineCapabilityTable::Flags> MachineCapabilityTable::build()
{
    QHash<QString, Flags> table;
    for (const char* name : kFullySupported)
        table.insert(QString::fromLatin1(name), Flags(true, true));
    // insert() replaces an earlier entry: a name repeated within a list gives one entry, and a
    // name put in both lists would end as (false, false), because this list is inserted last.
    for (const char* name : kUnsupported)
        table.insert(QString::fromLatin1(name), Flags(false, false));
    return table;
}

/*
 * Reads and writes the table of section addresses, with the subclass deciding which areas exist
 * and which slots the file has. Addresses live in two places: addr_ serves the areas the version
 * has, while recorded keeps whatever was set, by name and with its size. Reading fills only addr_,
 * so an end address is known only for areas that were set or otherwise put in recorded.
 */
#include "formats/QfsArea.h"

namespace {

// The two overloads reduce different ways of reporting a short read to one bool, which lets
// readFrom serve both streams.
bool readValue(simple::file_istream<true>& in, void* destination, uint64_t count)
{
    in.read(destination, count);
    return !in.hit_end();
}

bool readValue(simple::ptr_istream<true>& in, void* destination, uint64_t count)
{
    return in.read(destination, count);
}

}  // namespace

QfsArea::~QfsArea() = default;

const char* QfsArea::areaKey(Area area)
{
    // Listed in the order of the Area enum, which indexes it.
    static const char* const keys[AreaCount] = {"header",      "software", "prev",
                                                "coltab",      "layerspara", "extrapara",
                                                "layersimage", "machine",  "model"};
    return keys[area];
}

uint32_t QfsArea::address(Area area) const
{
    if (hasArea(area))
        return addr_[area];
    const auto found = recorded.find(areaKey(area));
    return found == recorded.end() ? 0 : found->second.addr;
}

uint32_t QfsArea::nextAddress(Area area) const
{
    const auto found = recorded.find(areaKey(area));
    return found == recorded.end() ? 0 : found->second.addr + found->second.bytesize;
}

void QfsArea::setAddress(Area area, uint32_t addr, uint32_t bytesize)
{
    if (hasArea(area)) {
        addr_[area] = addr;
        recorded[areaKey(area)] = {addr, bytesize};
    } else {
        // An area the version lacks is remembered with size 0, so its next address equals its own:
        // set at 500 with 40 bytes it gives 500, not 540.
        recorded[areaKey(area)] = {addr, 0};
    }
}

template <typename In>
bool QfsArea::readFrom(In& in)
{
    uint32_t versionWord = 0, count = 0;
    char readMark[12];
    if (!readValue(in, readMark, sizeof readMark) || !readValue(in, &versionWord, 4) ||
        !readValue(in, &count, 4))
        return false;
    // Values are gathered in locals and copied to the members only after the last read succeeds,
    // so a truncated table leaves the object as it was.
    uint32_t addresses[AreaCount] = {};
    for (size_t i = 0; i < tableSlots().size(); ++i) {
        uint32_t stored = 0;
        if (!readValue(in, &stored, 4))
            return false;
        addresses[tableSlots()[i]] = simple::toStreamOrder<true>(stored);
    }
    std::copy(readMark, readMark + 12, mark);
    version = simple::toStreamOrder<true>(versionWord);
    area_count = simple::toStreamOrder<true>(count);
    for (Area area : tableSlots())
        addr_[area] = addresses[area];
    return true;
}

template <typename Out>
void QfsArea::writeTo(Out& out)
{
    out.write(mark, sizeof mark);
    out.write(version);
    out.write(area_count);
    // A slot whose area the version lacks is still written, as 0, to keep the later slots in
    // position.
    for (Area area : tableSlots())
        out.write(hasArea(area) ? addr_[area] : uint32_t(0));
}

bool QfsArea::streamIn(simple::file_istream<true>& in)
{
    return readFrom(in);
}

bool QfsArea::streamIn(simple::ptr_istream<true>& in)
{
    return readFrom(in);
}

bool QfsArea::streamOut(simple::file_ostream<true>& out)
{
    writeTo(out);
    return out.good();
}

bool QfsArea::streamOut(simple::mem_ostream<true>& out)
{
    writeTo(out);
    return true;
}

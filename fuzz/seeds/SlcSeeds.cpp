/*
 * Builds two contour files in memory and saves them in the slc folder. Calls on the byte builder
 * are chained and append in call order, so the header has to come first. The ten layers start at 0
 * and rise by 0.05, which matches the 0 to 0.5 Z extent stated in the header text.
 */
#include "seeds/SlcSeeds.h"

#include "seeds/SeedFolder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

class SlcBytes
{
public:
    SlcBytes& header()
    {
        bytes_ += "-SLCVER 2.0 -UNIT MM -TYPE PART -PACKAGE VOLMIRAX -EXTENTS -10,10 -10,10 0,0.5";
        bytes_ += "\r\n\x1a";
        bytes_.append(256, '\0');
        bytes_ += char(1); // one sampling entry: from 0 mm, 0.05 mm layers
        return number(0.0f).number(0.05f).number(0.0f).number(0.0f);
    }
    SlcBytes& layer(float minZ, const std::vector<std::vector<float>>& boundaries)
    {
        number(minZ).word(uint32_t(boundaries.size()));
        for (const std::vector<float>& boundary : boundaries) {
            // A point is two floats, so a square's ten coordinates count as 5 points; an empty
            // boundary writes two zero words and no coordinates.
            word(uint32_t(boundary.size() / 2)).word(0);
            for (float coordinate : boundary)
                number(coordinate);
        }
        return *this;
    }
    SlcBytes& end() { return number(0.0f).word(0xFFFFFFFFu); }
    const std::string& bytes() const { return bytes_; }

private:
    SlcBytes& word(uint32_t value)
    {
        // Lowest byte first on any host: 5 becomes 05 00 00 00.
        for (int i = 0; i < 4; ++i)
            bytes_ += char((value >> (8 * i)) & 0xFF);
        return *this;
    }
    SlcBytes& number(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return word(bits);
    }
    std::string bytes_;
};

std::vector<float> square(float centre, float half)
{
    // The first corner is repeated to close the outline.
    return {centre - half, centre - half, centre + half, centre - half, centre + half,
            centre + half, centre - half, centre + half, centre - half, centre - half};
}

} // namespace

bool SlcSeeds::write(const std::string& root)
{
    SlcBytes block, hollow;
    block.header();
    hollow.header();
    for (int i = 0; i < 10; ++i) {
        block.layer(0.05f * float(i), {square(0, 5)});
        hollow.layer(0.05f * float(i), {square(1, 8), square(1, 3), {}});
    }
    block.end();
    const SeedFolder folder(root, "slc");
    return folder.write("block.slc", block.bytes()) && folder.write("hollow.slc", hollow.bytes());
}

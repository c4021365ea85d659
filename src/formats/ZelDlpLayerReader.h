#pragma once

#include <cstdint>
#include <vector>

struct ZelDlpOpenFile;

// Reads layers of an opened file of the family: the stored data of one
// layer definition (or protected layer record), its enciphered window
// deciphered, unscrambled and decoded into one byte a pixel, and the sets
// of a layer summed into one grey picture. Every seek and read holds the
// opened file's mutex, so the preview and island detection may ask from
// their own threads.
class ZelDlpLayerReader
{
public:
    enum class Result { Ok, NotInFile };

    explicit ZelDlpLayerReader(ZelDlpOpenFile& file);

    // Pixels of one layer picture; 0 when the size is not one a load accepts.
    uint64_t pixelCount() const;

    // Decodes entry (layer + set x layer count) into image (pixelCount()
    // bytes). Data longer than the picture are logged and leave the image
    // as it was; data that do not lie inside the file give NotInFile.
    // zeroOne: every pixel 1 when lit, else 0.
    Result decodeEntry(int entry, uint8_t* image, bool zeroOne);

    // The layer with all its sets summed (greys as stored in grey mode,
    // else the share of sets that light a pixel). False, out untouched, for
    // a layer outside the file or a file without sets.
    bool mergedLayer(int layer, std::vector<uint8_t>& out);

private:
    bool readStored_(int entry, uint32_t& length);
    void flip_(uint8_t* image) const;

    ZelDlpOpenFile& file_;
    // Room for any data a picture can hold, in whole words for the
    // scrambler: pixelCount() / 4 + 1 words.
    std::vector<uint32_t> scratch_;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class sliced_file_interface;

// Reads a slice file held in memory the way a conversion reads its input:
// the four reading steps, stopping at the first that fails; the four
// parameter texts; the preview and then every layer decoded into buffers
// sized as the conversion sizes them. A failure the conversion reports as
// such (a refused read, a thrown error) ends the reading quietly.
class SliceFileReading
{
public:
    static void readAll(sliced_file_interface& reader, const uint8_t* data, size_t size, const std::string& suffix);

private:
    static void readOpened_(sliced_file_interface& reader);
};

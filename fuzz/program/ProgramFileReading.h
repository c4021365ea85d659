#pragma once

#include <cstddef>
#include <cstdint>

class MeshLoaderBase;
class QString;

// Reads one fuzz input as the main program reads a user's file of the
// suffix: the input is written to a file of that suffix and opened through
// the format's load, as opening a file does. A slice file that opens is then
// previewed the way the layer view and island detection ask for it: every
// layer's picture decoded, its height and the layer at that height, the
// first, middle and last layer painted, the print time and price shown. The preview is left and every model the load
// made is deleted again, so inputs do not pile up in the scene.
class ProgramFileReading
{
public:
    static void read(MeshLoaderBase& format, const QString& suffix, const uint8_t* data, size_t size);

private:
    static void previewEveryLayer_(MeshLoaderBase& format);
    static void leavePreview_(MeshLoaderBase& format);
};

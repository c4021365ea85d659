#pragma once

#include <QtGlobal>

class QImage;

// Ids of the pick images: the pick programs write an id as the colour
// red = id & 0xFF, green = (id >> 8) & 0xFF, blue = (id >> 16) & 0xFF,
// alpha = id >> 24. The images are cleared to white, so four bytes of 255
// mean no hit. Ids are unsigned 32-bit: triangles count up from 0, guide
// marks of the area selection count down from hintBase, and the alpha byte
// 255 is kept for the marks so the two never meet.
class PickId
{
public:
    static constexpr quint32 none = 0xFFFFFFFFu;
    // The first (highest) id of the pickable guide marks.
    static constexpr quint32 hintBase = 0xFFFFFFFCu;
    // Triangle ids stay below this; the marks use it and everything above.
    static constexpr quint32 firstHintRange = 0xFF000000u;

    // The id of a pixel of an image in QImage::Format_RGBA8888 byte order
    // (red first), as the pick renderers' image() return it.
    static quint32 at(const QImage& image, int x, int y);
    static quint32 fromBytes(quint8 red, quint8 green, quint8 blue, quint8 alpha);
    // The four channel bytes of an id, red first.
    static void toBytes(quint32 id, quint8 bytes[4]);

    static bool isHint(quint32 id) { return id != none && id >= firstHintRange; }
    static bool isTriangle(quint32 id) { return id < firstHintRange; }
};

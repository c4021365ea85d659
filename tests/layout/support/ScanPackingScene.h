#pragma once

#include <QString>
#include <QStringList>
#include <QVector2D>
#include <QVector4D>

#include <map>
#include <tuple>
#include <vector>

#include "common/ScannedMeshes.h"

// A packing of the Layout menu run over eight scanned models on a printer
// of the catalogue, with the layout's margins and spacing varied, and what
// is wrong with where it left them: where a plain shelf packing of the
// models' boxes fits, so must the packer; what it does place must keep the
// spacing between models; what it parks it must own up to. The layout tests run chosen
// scenes, the sweep benchmark a grid of them.
namespace scanpacking {

enum class Packing { alongX, alongY, centred, outline, cluster };

const char* nameOf(Packing p);

struct Printer
{
    const char* name;
    float width, depth;
};

extern const Printer defaultPrinter;
extern const Printer saturn;
extern const Printer squarish;
extern const Printer mars3;

struct Scene
{
    Packing packing;
    Printer printer;
    // Left, right, top, bottom.
    QVector4D margins;
    float spacing;
    // Sizes of the eight scans, in turn.
    QVector2D sizes;
    // Turned about z (outlines, not boxes) and laid over on a side.
    bool turned, laidOver;
    // Left by the user turned about z and scaled, the mesh as loaded: the
    // packing bakes both before it looks at the outlines.
    bool transformed = false;
    // The first scan far larger than the plate, which no packing can place
    // and each must own up to.
    bool oversized = false;
    // Every other scan mirrored across x before it was left turned and
    // scaled.
    bool mirrored = false;
    // The last scan hidden: the packers leave it where it stands, the
    // arrange entries lay it out with the others.
    bool lastHidden = false;
};

QString nameOf(const Scene& scene);

// The scans, each loaded once per size and side.
class ScanShelf
{
public:
    const ScannedMeshes::TriangleList& scan(int index, float size, bool laidOver);

private:
    std::map<std::tuple<int, float, bool>, ScannedMeshes::TriangleList> loaded_;
};

// Sets the scene's printer and layout settings, puts the eight scans piled
// up around the plate's middle, runs the packing and waits for it; the
// problems found, none when all is well. The scene's models stay until
// modelscene::clear().
QStringList packAndCheck(const Scene& scene, ScanShelf& scans);

// Packs the scene twice from the same piles: the second run must place
// every model where the first did; undoing a recorded packing must put the
// models back on their piles, and redoing it where the first run put them. The problems found, none when all is well.
QStringList packTwiceAndUndo(const Scene& scene, ScanShelf& scans);

// Packs the scene, then opens one more scan at the plate's middle and lets
// the program's own Default arrange find it a place: the models the packing
// left on the plate must stay where they are, and the new one must find
// room beside them (keeping the spacing) or be owned up to. The problems
// found, none when all is well.
QStringList packThenOpenOneMore(const Scene& scene, ScanShelf& scans);

// Packs the scene (the outline packing), then puts half the models back on
// their piles and packs again with the other half unselected: those that
// stand on the plate must stay, and the others go around them, keeping the
// spacing, or are owned up to. The problems found, none when all is well.
QStringList repackAroundTheUnselected(const Scene& scene, ScanShelf& scans);

// Queues the packing behind a held job thread, deletes one of the scans,
// then lets the packing run: the others must be packed as if the deleted
// one had never been there. The problems found, none when all is well.
QStringList packWhileOneIsDeleted(const Scene& scene, ScanShelf& scans);

} // namespace scanpacking

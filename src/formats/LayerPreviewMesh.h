#pragma once

#include <QMutex>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

class Model;

// The 3D preview of an opened slice file: every lit pixel of a layer is a
// box of one pixel's footprint and one layer's height, and only the faces
// between a lit box and an empty neighbour are made. Runs of pixels along
// rows and columns become one rectangle each.
struct buildLayerFacesParam
{
    Model* model = nullptr;
    // width x height bytes each, row 0 at the top; non-zero is lit.
    const uint8_t* below = nullptr;
    const uint8_t* current = nullptr;
    const uint8_t* above = nullptr;
    float z0 = 0.0f;
    float z1 = 0.0f;
    int width = 0;
    int height = 0;
    float sizeX = 0.0f;
    float sizeY = 0.0f;
    // Held while each rectangle is added; null when one thread builds alone.
    QMutex* meshMutex = nullptr;
};

// Adds the faces of the current layer; returns 0.
int buildLayerFaces(const buildLayerFacesParam& param);
// The same faces, added on the caller's thread without a lock.
int addLayerImageToMesh(Model* model, const uint8_t* below, const uint8_t* current, const uint8_t* above,
                        float z0, float z1, int width, int height, float sizeX, float sizeY);

// Builds the preview of a whole file on the global thread pool, at most
// `workers` layers at a time: the task of a layer shares the decoded pictures
// of the layers below, at and above it, so every layer is decoded once.
class LayerPreviewMesh
{
public:
    // Decodes a layer into width x height bytes (already zeroed); a negative
    // result is a decode error.
    using DecodeLayer = std::function<int(int layer, uint8_t* out)>;
    // Bottom and top height of a layer.
    using LayerHeights = std::function<std::pair<float, float>(int layer)>;
    using Progress = std::function<void(float)>;

    static constexpr int cancelled = -2147483647 - 1;

    LayerPreviewMesh(Model* model, int width, int height, float sizeX, float sizeY);

    // 0, the first decode error, or `cancelled` when *cancelFlag was set
    // (every started task is awaited in each case).
    int build(int layerCount, int workers, const DecodeLayer& decode, const LayerHeights& heights,
              const std::atomic<bool>* cancelFlag, const Progress& progress);

    // min(max(pool threads, 2), 4): the workers of the bitmap readers.
    static int defaultWorkerCount();

private:
    Model* model_;
    int width_;
    int height_;
    float sizeX_;
    float sizeY_;
    QMutex meshMutex_;
};

#pragma once

#include <QVector3D>

#include <memory>
#include <unordered_map>
#include <vector>

class MeshTopology;
class Model;
class Triangulate;

// Closes a tooth or arch model at its flat bottom: the outline of the faces
// that lie on the lowest level and face straight down is the rim; of the
// parts of the surface the rim separates, the one of greatest extent stays,
// and the rim is closed with a flat cap. Separate shells that the rim does
// not touch are kept as they are.
class ToothStuffFull
{
public:
    ToothStuffFull();
    ~ToothStuffFull();
    ToothStuffFull(const ToothStuffFull&) = delete;
    ToothStuffFull& operator=(const ToothStuffFull&) = delete;

    void setModel(Model* target) { model = target; }
    void reset();
    void buildTopology();
    void countBottomFaceEdges();
    void markRimLoop();
    void labelRegions();
    void triangulateRimCap();
    // True when the model's mesh was changed (and an undo record pushed).
    bool applyToModel();

    int regions() const { return regionCount; }

private:
    enum EdgeMark : uint8_t { noMark = 0, rimMark = 2, crossedMark = 3 };

    static quint64 edgeKey_(int a, int b);

    Model* model = nullptr;
    std::unique_ptr<MeshTopology> topology;
    std::unique_ptr<Triangulate> triangulator;
    std::unordered_map<quint64, int> edgeUseCount;
    std::unordered_map<quint64, uint8_t> edgeMarks;
    std::vector<int> triRegion;
    int regionCount = 0;
    std::vector<QVector3D> capTris;
    float lowestZ = 0.0f;
};

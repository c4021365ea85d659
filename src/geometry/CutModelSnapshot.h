#pragma once

#include <QVector3D>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class ElementMesh;
class Model;

// A model's meshes and placement exactly as a plane cut found it. The cut
// moves what it keeps to its new centre, which rounds every corner, and the
// mesh's own undo record puts the removed triangles back after the ones the
// cut left: the model it gives back differs in its last bits and its order,
// and a redo would cut another mesh than the first run did. Put back over
// that record, this gives the model back bit for bit, so that the redo gives
// the same parts. Holds copies of its own: a mesh's arrays are written on
// the pool's threads, which must not find them shared.
class CutModelSnapshot
{
public:
    // Null when the main mesh holds an edit not settled yet (removed
    // triangles still flagged, corners waiting for another element), which
    // only the mesh's own record can put back.
    static std::unique_ptr<CutModelSnapshot> take(Model& model);
    // Where the cut left the model: a model placed elsewhere since is put
    // back where it stands now, not where the cut found it.
    void cutDone(const Model& model);

    // After the mesh's undo record has put its elements back: false, with
    // nothing changed, when they are not the ones taken (another edit came
    // between) or the model was placed elsewhere. The model's mutex is held
    // by the caller.
    bool restore(Model& model);

private:
    struct Element
    {
        QVector<QVector3D> vertices;
        QVector<uint32_t> indices;
        QVector<int> ids;
        bool numbered = false;
        int idCount = 0;
    };
    using Elements = std::vector<Element>;

    static Elements elementsOf(const ElementMesh& mesh);
    static bool matches(const ElementMesh& mesh, const Elements& taken);

    Elements main_;
    Elements aux1_;
    Elements aux2_;
    QVector3D position_;
    QVector3D boxMin_, boxMax_, boxSize_, boxCentre_;
    float lift_ = 0.0f;
    QVector3D positionAfter_;
    float liftAfter_ = 0.0f;
};

#pragma once

#include <QString>
#include <QVector3D>

#include <functional>
#include <vector>

class ElementMesh;
class Job;
class Model;
struct MeshReadNotes;
class QIODevice;

// What the mesh formats share on the model side: turning a parsed file into
// a model, and walking the meshes a scene export writes.
class ModelFileHelper
{
public:
    using MeshReader = int (*)(QIODevice& file, ElementMesh* mesh, Job* job, MeshReadNotes* notes);
    // Writes one mesh moved by the offset; false on a write error.
    using MeshWriter = std::function<bool(ElementMesh& mesh, const QVector3D& offset)>;

    // Reads the file into target, or into a new model that becomes the job's
    // result on success. A failed read deletes the model it created. What the
    // reader left out is in *notes; a refusal it explains is errOwnMessage
    // with the job's errorText set.
    // rejectFlat: a model of size 0 on every axis is invalid too.
    [[nodiscard]] static int loadModel(const QString& path, Model* target, MeshReader reader, bool rejectFlat, Job* job,
                         MeshReadNotes* notes);

    // Every visible model of the scene (only the selected ones while a
    // selection save is requested), its transform baked in, under its mutex:
    // the main mesh, then its support parts, moved to printer coordinates.
    // Stops at cancel; false on a write error.
    [[nodiscard]] static bool writeSceneMeshes(const MeshWriter& write, Job* job);
    // The same for one model (per-model exports).
    [[nodiscard]] static bool writeModelMeshes(Model* model, const MeshWriter& write);

    // "saveAs" or the view's context-menu save asked for the selected models only.
    static bool selectionSaveRequested();
    // Both requests are one-shot: the writer that ran clears them.
    static void clearSelectionRequests(bool notify);
    // A save that found no triangle to write refuses, saying why: an empty
    // file in place of the one at the target lost the user's model and told
    // them nothing. Sets the job's errorText; gives errOwnMessage.
    static int refuseNothingToSave(Job* job, bool exportingParts);
    // The models a per-model export writes: visible and selected.
    static std::vector<Model*> exportedModels();
    // "<base>_<infix>_<index>.<suffix>" style names: the path up to its last
    // "." and the text after it (empty suffix when the path has no ".").
    static void splitSuffix(const QString& path, QString* base, QString* suffix);

    static QVector3D printerOffset(const Model* model);
};

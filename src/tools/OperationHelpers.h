#pragma once

#include <QHash>
#include <QString>
#include <QVector3D>
#include <QVector>

#include <functional>
#include <optional>

#include "core/Vec3d.h"

class Model;
struct OperationRecord;

// Helpers shared by the named operations: target selection, model id texts,
// the common centre of several models and the view refresh after a move.
// GUI thread, except collectTargetModels, which jobs also call.

// Edits of one model this close together (ms) are one step of the history.
constexpr qint64 mergeWindowMs = 600;

// The selected models when model is null or selected; else model alone when
// it is live; else nothing. Always true.
bool collectTargetModels(Model* model, QVector<Model*>& out);

// False when the view's current model is live and not selected; otherwise
// whether more than one scene model is selected.
bool hasSeveralTargets();

// A number of a request typed into a panel or the console. An empty field
// reads 0, as the panels send it; text that is no number gives nothing and
// the log names the operation and the field, so that a typo moves nothing.
std::optional<double> requestNumber(const char* operation, const QString& field, const QString& text);

// "3,,7" gives the scene models with ids 3, 0 and 7 that exist, in order.
void parseModelIndexList(const QString& text, QVector<Model*>& out);

// All scene ids joined by "," in the select-all state, else the current
// model's id when it is in the scene, else empty.
void selectedModelIdsText(QString& out);

// Centre of the box around the models' placed boxes; (0, 0, 0) for none.
QVector3D modelsBoxCentre(const QVector<Model*>& models);

// Scene top, clipping planes, panels and a repaint after models changed.
void refreshViewAfterTransform();

// Whether the model is in the scene and not deleted (no stale dereference).
bool isLiveModel(Model* model);

// After a change of rotation or scale: the placed box is renewed and the
// model's lowest point put back on the plate; the lift stays.
void seatModelOnPlate(Model* model);

// GUI thread, once a job replaced a model's mesh (model-space corners, the
// old placement): measures the box and centres the mesh on it. With
// keepPlacement the model stays where it stands, otherwise it is dropped
// onto the plate. The view reads the placement and the box without the
// model's lock, so only the GUI thread may change them for a model in the
// scene, and does so under the render mutex (GuiRenderLock).
void settleEditedPlacement(Model* model, bool keepPlacement);

// Whether two records name the same targets (by serial, never by address).
bool sameTargets(const OperationRecord& a, const OperationRecord& b);

// A value per model kept in a record's text ("serial:x,y,z" joined by ";"),
// for steps whose targets start from different values.
QString savePerModel(const QVector<Model*>& models, const std::function<Vec3d(Model*)>& value);
QHash<quint64, Vec3d> parseSavedPerModel(const QString& text);

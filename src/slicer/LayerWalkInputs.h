#pragma once

#include "slicer/MultiProfileItem.h"
#include "settings/ProfilePrintPara.h"

#include <QHash>
#include <QString>
#include <QVector>

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class ElementMesh;

// One scene model as the per-layer walk sees it: its name, id and the
// heights its body and its supports reach on the plate.
struct LayerWalkModel
{
    int id = -1;
    QString name;
    float bottom = 0.0f;
    float top = 0.0f;
    bool hasSupports = false;
    float supportBottom = 0.0f;
    float supportTop = 0.0f;

    // Widens the supports' heights by a support mesh placed at originZ;
    // an empty mesh leaves them.
    void addSupportMesh(float originZ, const ElementMesh& mesh);
};

// Everything a per-layer walk reads, taken as a copy before a job starts:
// the multi-profile rules, every profile they name (loaded on the GUI
// thread, where the settings store lives) and the scene's heights. A job
// thread walking its layers therefore never reads the rules while the dialog
// edits them, nor the settings while the GUI thread writes them.
struct LayerWalkInputs
{
    bool enabled = false;
    int mode = 0;
    QVector<MultiProfileItem> rows;
    QString currentProfile;
    QString defaultProfile;
    QHash<QString, ProfilePrintPara> profiles;
    float buildHeight = 0.0f;
    std::vector<LayerWalkModel> models;

    // Area mode, callers other than the slicer: the cross-section area at a
    // height, and where the walk writes the heights it chose back.
    std::function<float(double z)> areaAt;
    std::function<void(int layer, double z, double top)> writeBack;

    // The profile of that name; a name never loaded reads as the current profile.
    const ProfilePrintPara& profile(const QString& name) const;

    // GUI thread: a copy of the given rules with every profile they name and
    // the current printer's values. The models are left for the caller.
    static std::shared_ptr<LayerWalkInputs> capture(bool enabled, int mode, const QList<MultiProfileItem*>& rules);
    // The heights of the scene's models and supports, as the walk reads them.
    static std::vector<LayerWalkModel> sceneModels();
};

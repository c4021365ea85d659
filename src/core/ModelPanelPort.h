#pragma once

#include <QString>
#include <QVector>

#include <atomic>

class Model;

// The transform panels beside the 3D view as the model code and the user
// operations see them: which panel is open, the panel's switches and the
// model it shows. The panel state of the window (CurrentModelPara) derives
// from it and is installed at start-up; until then no panel is open and
// nothing is shown.
class ModelPanelPort
{
public:
    static ModelPanelPort* instance();
    static void install(ModelPanelPort* panels);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(ModelPanelPort* (*maker)());

    virtual ~ModelPanelPort();

    // The model whose placement the panels show; null for none.
    virtual Model* shownModel() const { return nullptr; }
    // Makes model the shown one (when given), drops a shown model that has
    // left the scene, and re-announces the values of the open panel.
    virtual void updateCurrentModel(Model* model = nullptr);
    // Opens the named tool panel ("Select", "transform", "scale", "rotate",
    // "mirror") and closes the others.
    virtual void setToolVisible(const QString& tool);
    // Adds count copies of each model (with its supports) to the scene.
    virtual void duplicateCurrentModel(int count, bool rightMenuTri, QVector<Model*> pointVec);

    bool specifyNoSupportFaceFlag = false;
    // The next left press on a face lays that face on the plate. Atomic: the
    // render pass reads it to paint the face under the pointer.
    std::atomic<bool> bSetAsBottom{false};
    // Atomic: the render pass reads it to place the rotate rings.
    std::atomic<bool> bRotateByCombinationCenter{false};
    bool bMirrorKeepModel = false;
    bool scaleLock = false;

    // Which panel is open. Atomic: the render pass draws the open panel's
    // handles while a click opens another.
    std::atomic<bool> selectUiVisible{false};
    std::atomic<bool> transformUiVisible{false};
    std::atomic<bool> scaleUiVisible{false};
    std::atomic<bool> rotateUiVisible{false};
    std::atomic<bool> mirrorUiVisible{false};
};

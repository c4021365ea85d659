#pragma once

#include <QImage>

#include <vector>

#include "scene/AreaSelectData.h"

class Model;
class RenderBase;
class SupportPart;

// The pick pass of the area selection: draws the candidates of the current
// mask or request with their ids into the pick picture and selects the
// elements under the mask in AreaSelectData's state. It is the area
// selection's one instance once the view is wired (setMaker).
class AreaSelectPick : public AreaSelectData
{
public:
    // The pass, or null while the selection was made without the view.
    static AreaSelectPick* getInstance();
    static AreaSelectData* make();

    // The pick pass (render thread, inside the paint pass); does work only
    // on the frame after a mask or a request arrived.
    void pickPass();

private:
    AreaSelectPick() = default;
    void scaleMask_(float ratio);
    // Reads the pick image back and releases the pick framebuffer.
    QImage readPickImage_(RenderBase* pick);
    // Draws the model's suggested points after its triangles; their number.
    int drawSupportPoints_(Model* model);
    void scanMask_(const QImage& ids, Target target, quint32 triangleIds, int pointCount,
                   const std::vector<quint32>& modelIdEnds, const std::vector<Model*>& drawn);

    // --- the nearest suggested point (AreaSelectNearestPoint.cpp) --------
    // Draws the model and its guide marks with their ids and finds the
    // suggested point whose mark lies nearest the cursor.
    void searchNearestPoint_(Model* model);
    // The guide marks of the model, one pick id per mark counting up from
    // hintIdBase.
    void drawHintIds_(Model* model);
    void scanNearestMark_(const QImage& ids, int pointCount);

    // --- support parts (AreaSelectSupportParts.cpp) --------------------
    // The pick ids [first, end) one part was drawn with.
    struct PartIds
    {
        SupportPart* part;
        quint32 first;
        quint32 end;
    };
    // A new shape over support parts starts a new selection.
    static void unhighlightSupportSelections_();
    // Draws the pickable parts of the model's group after its triangles.
    static void drawSupportParts_(RenderBase* pick, Model* model, std::vector<PartIds>& out);
    // Every support with a part under the shape joins the group's
    // selection (leaves it, for the remove operation).
    void applySupportPartPick_(Model* model, const std::vector<PartIds>& drawnParts);
};

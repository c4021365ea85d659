// The nearest-point request of the support editor: the suggested support
// point whose guide mark shows closest to the cursor. The current model is
// drawn with its triangle ids, its guide marks over it with one id per mark
// (so a mark the model hides is never found), and the pick image is read
// around the cursor.
#include "view/render/AreaSelectPick.h"

#include <QMutexLocker>
#include <QOpenGLBuffer>

#include <algorithm>
#include <cstdlib>

#include "core/Model.h"
#include "core/ModelSet.h"
#include "core/RenderFeatures.h"
#include "scene/ModelHintData.h"
#include "scene/PickId.h"
#include "scene/SupportPointsPort.h"
#include "view/render/ModelHintRender.h"
#include "view/render/RenderProxy.h"
#include "view/render/RenderViewState.h"
#include "view/WindowOpPara.h"

namespace {

// Marks an entry of distances whose mark was not seen; far above the pixel distances of a screen.
constexpr int kFarAway = 1000000000;

// Six floats per mark vertex: its position and the colour of its mark's id.
QVector<float> pickColouredMarks(const std::vector<QVector3D>& vertices, quint32 firstId)
{
    QVector<float> floats;
    floats.reserve(int(vertices.size()) * 6);
    for (size_t k = 0; k < vertices.size(); ++k) {
        quint8 bytes[4];
        // Two vertices make one mark, so k / 2 numbers the marks: vertices 4 and 5 both get
        // firstId + 2. Three of the four bytes go into the colour.
        PickId::toBytes(firstId + quint32(k / 2), bytes);
        const QVector3D& v = vertices[k];
        floats << v.x() << v.y() << v.z() << bytes[0] / 255.0f << bytes[1] / 255.0f << bytes[2] / 255.0f;
    }
    return floats;
}

} // namespace

void AreaSelectPick::drawHintIds_(Model* model)
{
    auto* hints = static_cast<ModelHintRender*>(RenderProxy::getInstance()->getRenderByName("modelHint"));
    if (!hints)
        return;
    ModelHintData* data = ModelHintData::getInstance();
    // Held until the draw is done, because vertices refers into the record and the buffer belongs
    // to it.
    QMutexLocker lock(&data->mutex);
    HintRecord* marks = data->record(2, model->_m_id, 0);
    const std::vector<QVector3D>& vertices = marks->slotA.vertices;
    // The marks take the ids just below pickIdBase: 20 vertices are 10 marks, with ids from
    // pickIdBase - 10 to pickIdBase - 1. The ids are baked into the buffer's colours, so changed
    // vertices need pickable set again for base and buffer to agree.
    hintIdBase = int(data->pickIdBase - quint32(vertices.size() / 2));
    hints->bindProgram();
    hints->setOverlay(false);
    hints->setPrimitive(2);
    hints->setHasColour(true);
    if (marks->pickable) {
        delete marks->pickBuffer;
        marks->pickBuffer = nullptr;
        const QVector<float> floats = pickColouredMarks(vertices, quint32(hintIdBase));
        // Without vertices the buffer stays null and the draw below is skipped.
        if (!floats.isEmpty())
            marks->pickBuffer = createVertexBuffer(floats.constData(), floats.size() * int(sizeof(float)),
                                                   QOpenGLBuffer::VertexBuffer);
        marks->pickFloatCount = floats.size();
        marks->pickable = false;
    }
    if (marks->pickBuffer) {
        hints->bind(model);
        hints->setDat(7, marks->pickBuffer, marks->pickFloatCount);
        hints->draw();
        hints->release();
    }
    hints->releaseProgram();
}

void AreaSelectPick::searchNearestPoint_(Model* model)
{
    RenderBase* pick = RenderProxy::getInstance()->getRenderByName("modelPick");
    if (!pick)
        return;
    if (model != currentModel)
        startOnModel_(model);
    else
        reset();
    // Triangle ids count from 0 in this pass, so this must come before the model is drawn.
    RenderViewState::getInstance()->pickBase = 0;
    pick->prepareTarget();
    pick->bind(model);
    pick->drawModel(model, true);
    pick->release();
    drawHintIds_(model);
    const QImage ids = readPickImage_(pick);
    scanNearestMark_(ids, SupportPointsPort::instance()->pointCount(model));
}

void AreaSelectPick::scanNearestMark_(const QImage& ids, int pointCount)
{
    distances.assign(size_t(std::max(pointCount, 0)), kFarAway);
    if (pointCount <= 0 || ids.isNull())
        return;
    const WindowOpPara* view = WindowOpPara::getInstance();
    // The pick image is in device pixels, so the cursor is scaled to match. The search reaches a
    // tenth of the longer side each way, 192 pixels for 1920 x 1080, and is clipped at the image
    // edges.
    const int cx = int(view->mousePos.x() * view->devicePixelRatio);
    const int cy = int(view->mousePos.y() * view->devicePixelRatio);
    const int reach = std::max(pickWidth, pickHeight) / 10;
    for (int y = std::max(0, cy - reach); y <= std::min(pickHeight - 1, cy + reach); ++y) {
        for (int x = std::max(0, cx - reach); x <= std::min(pickWidth - 1, cx + reach); ++x) {
            const quint32 id = PickId::at(ids, x, y);
            if (!PickId::isHint(id))
                continue;
            // Signed 64-bit arithmetic makes an id below the base negative, so it is dropped
            // instead of wrapping round to a large index.
            const qint64 index = qint64(id) - qint64(quint32(hintIdBase));
            if (index < 0 || index >= pointCount)
                continue;
            int& best = distances[size_t(index)];
            // A mark can cover several pixels and its closest one counts, measured as |dx| + |dy|:
            // pixels at (3, 4) and (1, 2) from the cursor give 7 and 3, so 3 stays.
            best = std::min(best, std::abs(x - cx) + std::abs(y - cy));
        }
    }
    // On a tie the lowest index wins. The list has at least one entry here, so the iterator can be
    // read.
    const auto nearest = std::min_element(distances.begin(), distances.end());
    if (*nearest >= kFarAway)
        return;
    nearestFound = true;
    nearestIndex = int(nearest - distances.begin());
}

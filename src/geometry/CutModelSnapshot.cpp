/*
 * Copies the elements of a model's three meshes with its placement and box, and later moves them
 * back into the same elements. The calls go in order: take before the cut, cutDone right after it,
 * and restore once at the most, because restoring hands the stored arrays over to the model.
 */
#include "geometry/CutModelSnapshot.h"

#include "core/ElementMesh.h"
#include "core/MeshElement.h"
#include "core/Model.h"

namespace {

// Building from a range allocates new storage. Plain assignment of a QVector would only share the
// data until one side writes to it.
template <typename T>
QVector<T> ownCopy(const QVector<T>& v)
{
    return QVector<T>(v.constBegin(), v.constEnd());
}

} // namespace

CutModelSnapshot::Elements CutModelSnapshot::elementsOf(const ElementMesh& mesh)
{
    Elements out;
    out.reserve(size_t(mesh.elements.size()));
    for (const MeshElement* e : mesh.elements)
        out.push_back({ownCopy(e->_m_vertexDat), ownCopy(e->_m_indexDat), ownCopy(e->_m_triIds), e->_m_triIdOn,
                       e->_m_triIdCount});
    return out;
}

std::unique_ptr<CutModelSnapshot> CutModelSnapshot::take(Model& model)
{
    // Tested before anything is copied, so a refused snapshot costs no more than a look at the
    // main mesh's elements.
    for (const MeshElement* e : model._m_mesh.elements)
        if (!e->_m_removedTris.isEmpty() || !e->_m_crossElement.isEmpty() || e->_m_pendingCount != 0
            || !e->_m_weldCount.isEmpty() || !e->_m_origVertexDat.isEmpty())
            return nullptr;
    auto s = std::unique_ptr<CutModelSnapshot>(new CutModelSnapshot);
    s->main_ = elementsOf(model._m_mesh);
    s->aux1_ = elementsOf(model._m_auxMesh1);
    s->aux2_ = elementsOf(model._m_auxMesh2);
    s->position_ = model._m_position;
    s->lift_ = model._m_lift;
    s->boxMin_ = model._m_boxMin;
    s->boxMax_ = model._m_boxMax;
    s->boxSize_ = model._m_boxSize;
    s->boxCentre_ = model._m_boxCentre;
    return s;
}

void CutModelSnapshot::cutDone(const Model& model)
{
    positionAfter_ = model._m_position;
    liftAfter_ = model._m_lift;
}

// The same elements with as many vertices and index words, none of them
// waiting to be settled.
bool CutModelSnapshot::matches(const ElementMesh& mesh, const Elements& taken)
{
    // The element counts are compared first, which keeps the indexing in the loop below within
    // both lists.
    if (size_t(mesh.elements.size()) != taken.size())
        return false;
    for (size_t i = 0; i < taken.size(); ++i) {
        const MeshElement* e = mesh.elements[int(i)];
        if (e->_m_vertexDat.size() != taken[i].vertices.size() || e->_m_indexDat.size() != taken[i].indices.size()
            || !e->_m_removedTris.isEmpty() || e->_m_triIdOn != taken[i].numbered)
            return false;
    }
    return true;
}

bool CutModelSnapshot::restore(Model& model)
{
    // Every check, here and in the loop below, comes before the first write; that is what lets a
    // false result leave the model as it was. The position and lift compared are those stored by
    // cutDone, not those stored by take.
    if (model._m_position != positionAfter_ || model._m_lift != liftAfter_ || !matches(model._m_mesh, main_))
        return false;
    // The cut only moved the other meshes.
    for (const auto& [mesh, taken] : {std::make_pair(&model._m_auxMesh1, &aux1_), std::make_pair(&model._m_auxMesh2, &aux2_)}) {
        if (size_t(mesh->elements.size()) != taken->size())
            return false;
        for (size_t i = 0; i < taken->size(); ++i)
            if (mesh->elements[int(i)]->_m_vertexDat.size() != (*taken)[i].vertices.size())
                return false;
    }
    // Moving rather than copying keeps the arrays unshared and leaves the snapshot spent. The
    // numbered flag needs no write, since matches has already required it to be equal.
    for (size_t i = 0; i < main_.size(); ++i) {
        MeshElement* e = model._m_mesh.elements[int(i)];
        e->_m_vertexDat = std::move(main_[i].vertices);
        e->_m_indexDat = std::move(main_[i].indices);
        e->_m_triIds = std::move(main_[i].ids);
        e->_m_triIdCount = main_[i].idCount;
    }
    for (const auto& [mesh, taken] : {std::make_pair(&model._m_auxMesh1, &aux1_), std::make_pair(&model._m_auxMesh2, &aux2_)})
        for (size_t i = 0; i < taken->size(); ++i)
            mesh->elements[int(i)]->_m_vertexDat = std::move((*taken)[i].vertices);
    // All three meshes got new arrays, so each is flagged, not just the one that was cut.
    for (ElementMesh* mesh : {&model._m_mesh, &model._m_auxMesh1, &model._m_auxMesh2})
        mesh->setElementsDirty(true);
    model._m_position = position_;
    model._m_lift = lift_;
    model._m_boxMin = boxMin_;
    model._m_boxMax = boxMax_;
    model._m_boxSize = boxSize_;
    model._m_boxCentre = boxCentre_;
    return true;
}

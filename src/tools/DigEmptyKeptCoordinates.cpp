/*
 * Copies a model's vertex lists, box and drop record at construction and writes them back into the
 * same mesh on request. Copying and writing both go element by element in list order, so the
 * counts must match before anything is written.
 */
#include "tools/DigEmptyKeptCoordinates.h"

#include "core/MeshElement.h"
#include "core/Model.h"

DigEmptyKeptCoordinates::DigEmptyKeptCoordinates(const Model& model)
    : position_(model._m_position),
      boxMin_(model._m_boxMin),
      boxMax_(model._m_boxMax),
      boxSize_(model._m_boxSize),
      boxCentre_(model._m_boxCentre),
      forceDrop_(model._m_forceDrop),
      dropRotation_(model._m_dropRotation),
      dropLift_(model._m_dropLift),
      dropSizeZ_(model._m_dropSizeZ),
      dropScale_(model._m_dropScale)
{
    vertices_.reserve(model._m_mesh.elements.size());
    for (const MeshElement* element : model._m_mesh.elements)
        vertices_.append(element->_m_vertexDat);
}

bool DigEmptyKeptCoordinates::fits(const Model& model) const
{
    const QVector<MeshElement*>& elements = model._m_mesh.elements;
    if (elements.size() != vertices_.size())
        return false;
    // Only counts are compared, not coordinates: an element that had 300 vertices and still has
    // 300 passes wherever those have moved, which is the case restoreInto serves.
    for (int i = 0; i < elements.size(); ++i)
        if (elements[i]->vertexCount() != vertices_[i].size())
            return false;
    return true;
}

bool DigEmptyKeptCoordinates::restoreInto(Model& model, bool withPosition) const
{
    if (!fits(model))
        return false;
    ElementMesh& mesh = model._m_mesh;
    for (int i = 0; i < vertices_.size(); ++i)
        mesh.elements[i]->_m_vertexDat = vertices_[i];
    mesh.clearAxisTables();
    mesh.clearXYGrid();
    mesh.setElementsDirty(true);
    model._m_boxMin = boxMin_;
    model._m_boxMax = boxMax_;
    model._m_boxSize = boxSize_;
    model._m_boxCentre = boxCentre_;
    // Vertices and box go back in either case; without withPosition the model keeps its present
    // position and drop record.
    if (withPosition) {
        model._m_position = position_;
        model._m_forceDrop = forceDrop_;
        model._m_dropRotation = dropRotation_;
        model._m_dropLift = dropLift_;
        model._m_dropSizeZ = dropSizeZ_;
        model._m_dropScale = dropScale_;
    }
    model.setBufferDirty(true);
    return true;
}

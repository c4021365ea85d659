#pragma once

#include <QString>
#include <QVector3D>

class Model;
class SupportPart;

// Small scenes for the operation tests: box models placed on the plate.
namespace scene {

// A box of the given size centred over (x, y), resting on the plate, added
// to the scene; its loaded size is its size.
Model* addBox(const QVector3D& size = QVector3D(10, 10, 10), float x = 0, float y = 0);
SupportPart* addSupport(Model* model);
// Removes every model and support group and resets the view's state.
void clear();
// The view and the panels follow the model.
void makeCurrent(Model* model);
// The placed height of the model's lowest point.
float lowestZ(Model* model);

// The enclosed volume of the model's mesh.
double volumeOf(Model* m);

} // namespace scene

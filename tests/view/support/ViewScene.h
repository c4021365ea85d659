#pragma once

#include <QString>
#include <QVector3D>

class Model;
class SupportPart;

// Small scenes for the view tests: box models, their supports, and a clean
// slate between tests.
namespace viewscene {

// A closed box of the given size centred over the origin, resting on the
// plate, added to the scene; its loaded size is its size.
Model* addBox(const QVector3D& size = QVector3D(10, 10, 10), const QString& name = QStringLiteral("box.stl"));
// A closed cube of edge `edge` as a support part of the model.
SupportPart* addSupportCube(Model* model, float edge);
// Removes every model, row and support group and resets the view's state.
void clear();

} // namespace viewscene

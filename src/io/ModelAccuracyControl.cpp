/*
 * Stores the accuracy settings and sends a chosen file on its way by its suffix. The setters share
 * store_, which writes the field and emits the property's signal. loadFileManager keeps a CAD file
 * back and raises winOpenFlag, and a later call of loadFile opens it with UserFileRequests; files
 * of other kinds are passed on at once.
 */
#include "io/ModelAccuracyControl.h"

#include "io/CADFormatMesh.h"
#include "settings/ModelListPort.h"
#include "io/UserFileRequests.h"

ModelAccuracyControl::ModelAccuracyControl(QObject* parent) : QObject(parent) {}

// One body serves the bool, int and double settings. T is deduced from both the field and the
// value, so a setter's parameter must have exactly the type of its field, or the call does not
// compile.
template <typename T>
void ModelAccuracyControl::store_(T& field, T value, void (ModelAccuracyControl::*notify)())
{
    // Written before the signal, so a directly connected handler already reads the new value. The
    // old value is not compared: setting true over true notifies again.
    field = value;
    emit(this->*notify)();
}

void ModelAccuracyControl::setWinOpenFlag(bool value)
{
    store_(this->winOpenFlag, value, &ModelAccuracyControl::winOpenFlag_Notify);
}

void ModelAccuracyControl::setSoftwareIsImportFile(bool value)
{
    store_(this->softwareIsImportFile, value, &ModelAccuracyControl::softwareIsImportFile_Notify);
}

void ModelAccuracyControl::setPrecisionCtrl(int value)
{
    store_(this->precisionCtrl, value, &ModelAccuracyControl::precisionCtrl_Notify);
}

void ModelAccuracyControl::setMaxEdgeLength(double value)
{
    store_(this->maxEdgeLength, value, &ModelAccuracyControl::maxEdgeLength_Notify);
}

void ModelAccuracyControl::setChordalDeflection(double value)
{
    store_(this->chordalDeflection, value, &ModelAccuracyControl::chordalDeflection_Notify);
}

void ModelAccuracyControl::setIsRelativeChordalDeflection(bool value)
{
    store_(this->isRelativeChordalDeflection, value, &ModelAccuracyControl::isRelativeChordalDeflection_Notify);
}

void ModelAccuracyControl::setIsRelativeMaxEdgeLength(bool value)
{
    store_(this->isRelativeMaxEdgeLength, value, &ModelAccuracyControl::isRelativeMaxEdgeLength_Notify);
}

void ModelAccuracyControl::setAngularDeflection(double value)
{
    store_(this->angularDeflection, value, &ModelAccuracyControl::angularDeflection_Notify);
}

void ModelAccuracyControl::setGulatorVersion(int value)
{
    store_(this->gulatorVersion, value, &ModelAccuracyControl::gulatorVersion_Notify);
}

void ModelAccuracyControl::setMergeFaceSets(bool value)
{
    store_(this->mergeFaceSets, value, &ModelAccuracyControl::mergeFaceSets_Notify);
}

void ModelAccuracyControl::setMeshAssociations(bool value)
{
    store_(this->meshAssociations, value, &ModelAccuracyControl::meshAssociations_Notify);
}

void ModelAccuracyControl::setUVCoordinates(bool value)
{
    store_(this->UVCoordinates, value, &ModelAccuracyControl::UVCoordinates_Notify);
}

void ModelAccuracyControl::setVisualizationMesh(bool value)
{
    store_(this->visualizationMesh, value, &ModelAccuracyControl::visualizationMesh_Notify);
}

void ModelAccuracyControl::loadFileManager(QString fileName)
{
    // CAD suffixes are tried first and without regard to case; with "step" in the list,
    // "Part.STEP" would match. The first match returns, so such a file is not opened here.
    for (const QString& suffix : CADFormatMesh::getInstance()->suffixList) {
        if (fileName.endsWith('.' + suffix, Qt::CaseInsensitive)) {
            // Nothing in this class sets the flag back to false; that is left to the users of the
            // setter.
            setWinOpenFlag(true);
            // Replaces the list instead of adding to it, so at most one file waits.
            pending = QStringList{fileName};
            return;
        }
    }
    if (fileName.endsWith(QLatin1String(".volmirax"), Qt::CaseInsensitive))
        ModelListPort::instance()->openProject(fileName);
    else
        UserFileRequests::getInstance()->open(fileName);
}

void ModelAccuracyControl::loadFile()
{
    // qAsConst keeps the loop from detaching the shared list. Only the path is handed over; the
    // settings stay in this object, to be read through its getters.
    for (const QString& file : qAsConst(pending))
        UserFileRequests::getInstance()->open(file);
}

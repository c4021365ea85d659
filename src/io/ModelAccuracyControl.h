/*
 * Keeps the settings of a CAD import as Qt properties that a user interface can bind to, together
 * with the file that waits while they are chosen. Each property joins a private field, a getter, a
 * setter and a signal, and each setter announces its change through that signal. loadFileManager
 * decides whether a file waits or goes on at once, and loadFile opens what waits. The values live
 * in the object alone, so a new one starts from the defaults below.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The accuracy settings of a CAD import and the files waiting for them: a CAD
// file opens the accuracy window first, other files open at once.
class ModelAccuracyControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool winOpenFlag READ getWinOpenFlag WRITE setWinOpenFlag NOTIFY winOpenFlag_Notify)
    Q_PROPERTY(bool softwareIsImportFile READ getSoftwareIsImportFile WRITE setSoftwareIsImportFile NOTIFY softwareIsImportFile_Notify)
    Q_PROPERTY(int precisionCtrl READ getPrecisionCtrl WRITE setPrecisionCtrl NOTIFY precisionCtrl_Notify)
    Q_PROPERTY(double maxEdgeLength READ getMaxEdgeLength WRITE setMaxEdgeLength NOTIFY maxEdgeLength_Notify)
    Q_PROPERTY(double chordalDeflection READ getChordalDeflection WRITE setChordalDeflection NOTIFY chordalDeflection_Notify)
    Q_PROPERTY(bool isRelativeChordalDeflection READ getIsRelativeChordalDeflection WRITE setIsRelativeChordalDeflection NOTIFY isRelativeChordalDeflection_Notify)
    Q_PROPERTY(bool isRelativeMaxEdgeLength READ getIsRelativeMaxEdgeLength WRITE setIsRelativeMaxEdgeLength NOTIFY isRelativeMaxEdgeLength_Notify)
    Q_PROPERTY(double angularDeflection READ getAngularDeflection WRITE setAngularDeflection NOTIFY angularDeflection_Notify)
    Q_PROPERTY(int gulatorVersion READ getGulatorVersion WRITE setGulatorVersion NOTIFY gulatorVersion_Notify)
    Q_PROPERTY(bool mergeFaceSets READ getMergeFaceSets WRITE setMergeFaceSets NOTIFY mergeFaceSets_Notify)
    Q_PROPERTY(bool meshAssociations READ getMeshAssociations WRITE setMeshAssociations NOTIFY meshAssociations_Notify)
    Q_PROPERTY(bool UVCoordinates READ getUVCoordinates WRITE setUVCoordinates NOTIFY UVCoordinates_Notify)
    Q_PROPERTY(bool visualizationMesh READ getVisualizationMesh WRITE setVisualizationMesh NOTIFY visualizationMesh_Notify)
public:
    // A parent, when given, owns the object and deletes it along with itself.
    explicit ModelAccuracyControl(QObject* parent = nullptr);

    // A CAD file becomes the pending file and asks for the accuracy window;
    // a project opens as a project, any other file through the view.
    Q_INVOKABLE void loadFileManager(QString fileName);
    // Opens every pending file, in order.
    Q_INVOKABLE void loadFile();

    // Returns a copy: changing it does not change what loadFile opens.
    QStringList pendingFiles() const { return pending; }

    // The Q_PROPERTY lines name these getters, the setters and the signals, so a rename has to be
    // made in both places. A binding that uses a property by name, as in QML, shows a mistake only
    // at run time.
    bool getWinOpenFlag() const { return winOpenFlag; }
    void setWinOpenFlag(bool value);
    bool getSoftwareIsImportFile() const { return softwareIsImportFile; }
    void setSoftwareIsImportFile(bool value);
    int getPrecisionCtrl() const { return precisionCtrl; }
    void setPrecisionCtrl(int value);
    double getMaxEdgeLength() const { return maxEdgeLength; }
    // Kept without a range check, as with the other numeric setters: zero, a negative number or
    // NaN is stored and read back as it is.
    void setMaxEdgeLength(double value);
    double getChordalDeflection() const { return chordalDeflection; }
    void setChordalDeflection(double value);
    bool getIsRelativeChordalDeflection() const { return isRelativeChordalDeflection; }
    void setIsRelativeChordalDeflection(bool value);
    bool getIsRelativeMaxEdgeLength() const { return isRelativeMaxEdgeLength; }
    void setIsRelativeMaxEdgeLength(bool value);
    double getAngularDeflection() const { return angularDeflection; }
    void setAngularDeflection(double value);
    int getGulatorVersion() const { return gulatorVersion; }
    void setGulatorVersion(int value);
    bool getMergeFaceSets() const { return mergeFaceSets; }
    void setMergeFaceSets(bool value);
    bool getMeshAssociations() const { return meshAssociations; }
    void setMeshAssociations(bool value);
    bool getUVCoordinates() const { return UVCoordinates; }
    void setUVCoordinates(bool value);
    bool getVisualizationMesh() const { return visualizationMesh; }
    void setVisualizationMesh(bool value);

signals:
    // The signals carry no value; a handler asks the getter for it.
    void winOpenFlag_Notify();
    void softwareIsImportFile_Notify();
    void precisionCtrl_Notify();
    void maxEdgeLength_Notify();
    void chordalDeflection_Notify();
    void isRelativeChordalDeflection_Notify();
    void isRelativeMaxEdgeLength_Notify();
    void angularDeflection_Notify();
    void gulatorVersion_Notify();
    void mergeFaceSets_Notify();
    void meshAssociations_Notify();
    void UVCoordinates_Notify();
    void visualizationMesh_Notify();

private:
    // Defined in the source file, where the setters that use it are too: a setter written inline
    // in this header could not instantiate it for other source files.
    template <typename T>
    void store_(T& field, T value, void (ModelAccuracyControl::*notify)());

    // These defaults are in place without any signal having been sent, so a view has to read the
    // getters once for its first state.
    bool winOpenFlag = false;
    bool softwareIsImportFile = false;
    int precisionCtrl = 1;
    double maxEdgeLength = 0.0;
    double chordalDeflection = 0.1;
    // Says how chordalDeflection is meant, as isRelativeMaxEdgeLength does for maxEdgeLength.
    // Switching a flag does not convert the number, so whoever changes one has to see that the
    // other still fits.
    bool isRelativeChordalDeflection = false;
    bool isRelativeMaxEdgeLength = false;
    double angularDeflection = 20.0;
    int gulatorVersion = 0;
    bool mergeFaceSets = true;
    bool meshAssociations = false;
    bool UVCoordinates = false;
    bool visualizationMesh = false;
    // Written only by loadFileManager, when the name has a CAD suffix. Until then it is empty and
    // loadFile does nothing.
    QStringList pending;
};

#pragma once

#include <QString>

// The list of the scene's models beside the view, as the layers below the
// window use it. The list model (LoadedFileListModel) implements it and is
// installed at start-up; until then nothing is listed or selected.
class ModelListPort
{
public:
    static ModelListPort* instance();
    static void install(ModelListPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(ModelListPort* (*maker)());

    virtual ~ModelListPort();

    // Every model is the target of the transform operations.
    virtual bool getSelectAll() const { return false; }
    virtual void setSelectAll(bool value);
    // The project save button of the dock bar is the active one.
    virtual bool getSaveProjMode() const { return true; }
    // Number of listed models.
    virtual int listedModelCount() const { return 0; }
    // File name of the current row; empty when no row is current.
    virtual QString currentEntryName() const { return QString(); }
    // Opens a project, asking whether to merge it with a non-empty scene.
    virtual void openProject(QString fileName);
    // Removes every model of the scene.
    virtual void resetProject();
    // The project file just written holds the scene: closing or a new
    // project loses nothing now.
    virtual void projectSaved() {}
    // Removes every scene model with that unique name.
    virtual void deleteModelbyUniqueName(QString name);
    // Hides the unselected models for a capture of the selection, and shows
    // them again afterwards.
    virtual void backVisible() {}
    virtual void restoreVisible() {}
    // Brings the list up to date after models were added to the scene.
    virtual void syncWithModelSet() {}
};

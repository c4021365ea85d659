#pragma once

#include <QAbstractListModel>
#include <QString>

#include <vector>

class Model;

#include "settings/ModelListPort.h"

// The list of the scene's models as the side panel shows it. One per
// process, GUI thread only.
class LoadedFileListModel : public QAbstractListModel, public ModelListPort
{
    Q_OBJECT
    Q_PROPERTY(bool bSelectAll READ getSelectAll WRITE setSelectAll NOTIFY bSelectAll_Notify)
    Q_PROPERTY(int selectedModelNumber READ getSelectedModelNumber WRITE setSelectedModelNumber NOTIFY
                   selectedModelNumber_Notify)
    Q_PROPERTY(bool saveProjMode READ getSaveProjMode WRITE setSaveProjMode NOTIFY saveProjMode_Notify)
public:
    static LoadedFileListModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    int listedModelCount() const override { return rowCount(); }

    bool getSelectAll() const override { return bSelectAll; }
    void setSelectAll(bool value) override;
    int getSelectedModelNumber() const { return selectedModelNumber; }
    void setSelectedModelNumber(int value);
    bool getSaveProjMode() const override { return saveProjMode; }
    void setSaveProjMode(bool value);

    // Counts the visible rows and, among them, the selected ones; the latter
    // become selectedModelNumber.
    void updateSelectedCount();
    // Remembers every row's visible flag and hides the unselected models
    // (around the view capture of a selection save); restoreVisible puts the
    // flags back for the rows still there.
    Q_INVOKABLE void backVisible();
    Q_INVOKABLE void restoreVisible();

    // Opens a project, asking whether to merge it with a non-empty scene.
    Q_INVOKABLE void openProject(QString fileName) override;
    // Removes every model of the scene.
    Q_INVOKABLE void resetProject() override;

    // Removes the model of that row.
    Q_INVOKABLE void deleteModelByIndex(int index);
    // Removes every scene model with that unique name.
    Q_INVOKABLE void deleteModelbyUniqueName(QString name) override;
    // Rebuilds the rows from the scene's model list (GUI thread).
    void requestSyncWithModelSet();

    // The row the view hovers (-1 for none).
    void setHoverModel(Model* model);
    // Makes the row of that unique name the current one.
    Q_INVOKABLE void setCurrentIndexByName(QString name);
    // Selection of single rows (row = the model's index in the scene).
    Q_INVOKABLE void reverseModelSelected(int index);
    Q_INVOKABLE void onlyCurrModelSelected(int index);
    void selectModel(Model* model, bool selected);
    Q_INVOKABLE void setModelVisible(int index, bool visible) { setModelVisible_(index, visible); }
    // "reverseSelect" and "deleteSelectedFile".
    Q_INVOKABLE void doOperation(QString op);
    Q_INVOKABLE void deleteSelectedModel(bool isRightMenu);
    Q_INVOKABLE void deleteAllModels();

    int hoverRow = -1;
    int currentRow = -1;

    bool bSelectAll = false;
    int selectedModelNumber = 0;
    // The project save button of the dock bar is the active one.
    bool saveProjMode = true;

signals:
    // Asks for the whole list to be cleared.
    void requestClear();
    void bSelectAll_Notify();
    void selectedModelNumber_Notify();
    void saveProjMode_Notify();

private:
    LoadedFileListModel() = default;
    void setModelVisible_(int index, bool visible);
    static void loadProject_(const QString& fileName);

    std::vector<bool> visibleBackup;
};

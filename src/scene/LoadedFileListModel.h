#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>

#include <atomic>
#include <vector>

#include "scene/LoadedFileRow.h"
#include "settings/MessagePort.h"
#include "settings/ModelListPort.h"

class Model;

// The scene's models as the side panel lists them: row i stands for the
// i-th live model of the scene list (rebuilt from it on request), with its
// name, colour, visibility and selection. Also where the program selects,
// hides, recolours and deletes models by row and starts a new or another
// project. One per process, GUI thread only.
class LoadedFileListModel : public QAbstractListModel, public ModelListPort
{
    Q_OBJECT
    Q_PROPERTY(int hoverIndex READ getHoverIndex WRITE setHoverIndex NOTIFY hoverIndex_Notify)
    Q_PROPERTY(int currentIndex READ getCurrentIndex WRITE setCurrentIndex NOTIFY currentIndex_Notify)
    Q_PROPERTY(QString currentModelName READ getCurrentModelName WRITE setCurrentModelName NOTIFY currentIndex_Notify)
    Q_PROPERTY(bool bSelectAll READ getSelectAll WRITE setSelectAll NOTIFY bSelectAll_Notify)
    Q_PROPERTY(int selectedModelNumber READ getSelectedModelNumber WRITE setSelectedModelNumber NOTIFY
                   selectedModelNumber_Notify)
    Q_PROPERTY(bool selectModelPrompt READ getSelectModelPrompt WRITE setSelectModelPrompt NOTIFY
                   selectModelPrompt_Notify)
    Q_PROPERTY(bool fileListShowSizeFlag READ getFileListShowSizeFlag WRITE setFileListShowSizeFlag NOTIFY
                   fileListShowSizeFlag_Notify)
    Q_PROPERTY(bool saveProjMode READ getSaveProjMode WRITE setSaveProjMode NOTIFY saveProjMode_Notify)
public:
    enum Roles {
        FileNameRole = Qt::UserRole + 1,
        ModelColorRole,
        ModelVisibleRole,
        ModelSelectedRole,
        ModelDataRole
    };

    static LoadedFileListModel* getInstance();
    ~LoadedFileListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int listedModelCount() const override { return rows.size(); }
    QString currentEntryName() const override { return getCurrentModelName(); }

    // --- properties -----------------------------------------------------------
    int getHoverIndex() const { return hoverIndex; }
    void setHoverIndex(int index);
    // -1 while every model is selected.
    int getCurrentIndex() const { return bSelectAll ? -1 : currentIndex; }
    // A row makes its model the view's current one; anything else clears it.
    void setCurrentIndex(int index);
    QString getCurrentModelName() const;
    // Renames the current row's model.
    void setCurrentModelName(const QString& name);
    bool getSelectAll() const override { return bSelectAll; }
    // Selects or deselects every model and remembers the choice.
    void setSelectAll(bool value) override;
    int getSelectedModelNumber() const { return selectedModelNumber; }
    void setSelectedModelNumber(int value);
    bool getSelectModelPrompt() const { return selectModelPrompt; }
    void setSelectModelPrompt(bool value);
    bool getFileListShowSizeFlag() const { return fileListShowSizeFlag; }
    void setFileListShowSizeFlag(bool value);
    bool getSaveProjMode() const override { return saveProjMode; }
    void setSaveProjMode(bool value);

    // --- QML --------------------------------------------------------------------
    // False when another row than the current one has exactly that name.
    Q_INVOKABLE bool checkRename(QString newName) const;
    Q_INVOKABLE void setHoverModelIndex(int index);
    // "addFile", "reverseSelect", "autocolor", "deleteFile",
    // "deleteSelectedFile", "displaysize"; anything else does nothing.
    Q_INVOKABLE void doOperation(QString op);
    Q_INVOKABLE void deleteModelbyUniqueName(QString name) override;
    Q_INVOKABLE void deleteSelectedModel(bool isRightMenu);
    Q_INVOKABLE void deleteSelectedModel() { deleteSelectedModel(false); }
    Q_INVOKABLE void deleteAllModels();
    Q_INVOKABLE void deleteModelByIndex(int index);
    Q_INVOKABLE void deleteCurrentModel();
    Q_INVOKABLE void newProject();
    // Opens a project, asking whether to merge it with a non-empty scene.
    Q_INVOKABLE void openProject(QString fileName) override;
    Q_INVOKABLE void openProject() { openProject(QString()); }
    Q_INVOKABLE QColor getModelColor(int index) const;
    Q_INVOKABLE void setModelVisible(int index, bool visible);
    Q_INVOKABLE void setModelSelected(int index, bool selected);
    Q_INVOKABLE void onlyCurrModelSelected(int index);
    Q_INVOKABLE void reverseModelSelected(int index);
    Q_INVOKABLE void setModelColor(int index, QColor color);
    // Shows a row's model in a colour without changing the row; the
    // "source" and the "other" slot hold one such colouring each.
    Q_INVOKABLE void setModelColorTemporary(int index, QString color, bool bSourceModel, bool recoveryOther);
    Q_INVOKABLE void setModelColorTemporary(int index, QString color, bool bSourceModel)
    {
        setModelColorTemporary(index, color, bSourceModel, true);
    }
    Q_INVOKABLE void setModelColorTemporary(int index, QString color)
    {
        setModelColorTemporary(index, color, true, true);
    }
    // Undoes the temporary colourings (and, with bChangeSel, their selection).
    Q_INVOKABLE void restoreModelColor(bool bChangeSel);
    Q_INVOKABLE void restoreModelColor() { restoreModelColor(true); }
    Q_INVOKABLE void updateSelectedModelColor();
    Q_INVOKABLE void updateModelColor();
    Q_INVOKABLE void updateSupportColor();
    Q_INVOKABLE bool judgeModelHasSelect() const;
    Q_INVOKABLE bool modelIsSelected(int index) const;
    // Remembers every row's visibility and hides the unselected models;
    // restoreVisible gives each model still listed its own back. Both run
    // on the GUI thread whichever thread asks (a save's job does).
    Q_INVOKABLE void backVisible();
    Q_INVOKABLE void restoreVisible();

    // --- the rest of the program --------------------------------------------
    // Empties the scene and starts a new project.
    void resetProject() override;
    void projectSaved() override;
    // Save / Don't save / Cancel about the work a new project or the end of
    // the program would lose; Cancel runs nothing.
    void askToSaveWork(const QString& title, MessagePort::Handler save, MessagePort::Handler discard);
    void selectModel(Model* model, bool selected);
    // Nothing selected and no current model.
    void deselectAll();
    // The row that lists the model (rows follow the live models, not the
    // scene's list with its deleted entries); -1 for none.
    int rowOfModel(const Model* model) const;
    // Shows the model in the colour, selected; the rows stay as they are.
    void applyModelColor(Model* model, QColor color);
    void setHoverModel(Model* model);
    // The render pass's hover pick, posted by the model's serial: the model
    // may be gone by the time the post is taken, and its address reused.
    // 0 clears the hover row; a model no longer in the scene changes nothing.
    Q_INVOKABLE void setHoverModelBySerial(quint64 serial);
    void setCurrentIndexByName(const QString& name);
    // Counts the visible rows and the visible selected ones.
    void updateSelectedCount();
    const QList<LoadedFileRow*>& listRows() const { return rows; }

    // Read directly by the render pass, the support code and the operations.
    int hoverIndex = -1;
    int currentIndex = -1;
    // The render pass reads it mid-frame while the GUI thread changes it.
    std::atomic<bool> bSelectAll{false};
    int selectedModelNumber = 0;
    bool selectModelPrompt = false;
    bool fileListShowSizeFlag = false;
    // The project save button of the dock bar is the active one.
    bool saveProjMode = true;
    // Colours as 0xRRGGBB: of a model that arrives without one, of unselected
    // models in the view, and of every support.
    quint32 selectedModelColor = 0;
    quint32 unSelectedModelColor = 0;
    quint32 supportColor = 0;

public slots:
    // Brings the rows in line with the scene list.
    void doSyncWithModelset();
    void syncWithModelSet() override { emit requestSyncWithModelSet(); }
    // Deletes every model of the scene.
    void clear();

signals:
    void currentIndex_Notify();
    void bSelectAll_Notify();
    void selectedModelNumber_Notify();
    void requestSyncWithModelSet();
    void requestClear();
    void hoverIndex_Notify();
    void saveProjMode_Notify();
    void selectModelPrompt_Notify();
    void fileListShowSizeFlag_Notify();

private:
    // A temporary colouring: the row it shows and the colour text.
    struct ColourSlot
    {
        int row = -1;
        QString colour;
    };

    LoadedFileListModel();
    void readColours_();
    Model* modelOfRow_(int row) const;
    void forgetCurrentRow_();
    LoadedFileRow* rowAt_(int row) const { return row >= 0 && row < rows.size() ? rows.at(row) : nullptr; }
    void announceRow_(int row);
    void announceAllRows_();
    void removeRow_(int row);
    // Marks of deleted models leave the view with them.
    static void forgetMarksOfGoneModels_(const std::vector<Model*>& scene);
    void removeRowsNamed_(const QString& name);
    void fixCurrentIndex_();
    void invertSelection_();
    void randomColours_();
    void restoreAllColours_(bool restoreSelection);
    void applySlot_(const ColourSlot& slot);
    static void invalidateSlices_();
    static void requestRedraw_();
    static void loadProject_(const QString& fileName);
    void askToSaveBeforeOpen_(const QString& fileName);
    void dropSetAsideWork_(const QList<LoadedFileRow*>& setAside);
    void restoreSetAsideWork_(const QList<LoadedFileRow*>& setAside);

    QList<LoadedFileRow*> rows;
    ColourSlot sourceSlot;
    ColourSlot otherSlot;
    struct VisibleMark
    {
        quint64 serial;
        bool visible;
    };
    std::vector<VisibleMark> visibleBackup;
};

#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QStringList>
#include <QVector2D>
#include <QVector3D>

#include <vector>

#include "geometry/SectionDebugPort.h"

// The developer's debug list: debug drawing commands that the mesh
// sectioning records while it works, shown in the "Debug UI" panel with a
// command line for typing one more. While the panel is shown the 3D view
// draws the chosen command and the typed one. A command holds items joined
// by ",": "F" (a triangle), "L" (a segment), "S2 n" (stored 2D path n) and
// "P" (a point). One per process, made on first use on the GUI thread.
class DebugInfoModel : public QAbstractListModel, public SectionDebugPort
{
    Q_OBJECT
    Q_PROPERTY(bool uiVisible READ getUiVisible WRITE setUiVisible NOTIFY uiVisible_Notify)
    Q_PROPERTY(int currentIndex READ getCurrentIndex NOTIFY currentIndex_Notify)
public:
    enum Roles { NameRole = Qt::UserRole + 1 };

    static DebugInfoModel* getInstance();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool getUiVisible() const { return uiVisible; }
    void setUiVisible(bool visible);
    // -1 until a command is chosen: the panel then highlights every row.
    int getCurrentIndex() const { return currentIndex; }

    // Chooses the command of a row; an index outside the list does nothing.
    Q_INVOKABLE void setCurrSelectIndex(int index);
    // The typed command; the view draws it with its next frame.
    Q_INVOKABLE void setCurrDebugCmd(QString cmd);
    QString currSelectCmd() const { return chosenCommand; }
    QString currDebugCmd() const { return typedCommand; }

    // --- recording ----------------------------------------------------------
    // Empties the commands and both path stores.
    void clearAll();
    // Appends to the last command (after a ",") when asked and one exists,
    // else adds a new one.
    void addCommand(const QString& text, bool appendToLast);
    void addTriangle(const QVector3D& a, const QVector3D& b, const QVector3D& c);
    void addLine(const QVector3D& a, const QVector3D& b);
    // Stores the paths and adds one command naming each of them.
    void addPaths(const std::vector<std::vector<QVector2D>>& added);

    bool isShown() const override { return uiVisible; }
    void showDump(const SectionDebugDump& dump) override;

    const QStringList& commands() const { return entries; }
    const std::vector<std::vector<QVector2D>>& storedPaths2D() const { return paths2D; }
    const std::vector<std::vector<QVector3D>>& storedPaths3D() const { return paths3D; }

public slots:
    void forceRefresh();

signals:
    void uiVisible_Notify();
    void currentIndex_Notify();
    // Asks the views to re-read the whole list.
    void requestUpdate_Sig();

private:
    DebugInfoModel();

    void applyDump_(const SectionDebugDump& dump);

    bool uiVisible = false;
    int currentIndex = -1;
    QString chosenCommand;
    QString typedCommand;
    QStringList entries;
    std::vector<std::vector<QVector2D>> paths2D;
    std::vector<std::vector<QVector3D>> paths3D;
};

#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "ui/CommandContainerPort.h"

// One command of a container: its id, its title and its two icon images.
struct IconItem
{
    QString baseUrl;
    // Shown while the command is selected or hovered.
    QString selectUrl;
    QString itemId;
    // Untranslated English title.
    QString rawText;
    QString imageTitle;
    QString detailedText;
    QStringList imageMode;
};

// The six named command containers the main window's tool strips and menus
// are built from ("Start", "Prepare", "Repair", "Support",
// "Analyze/Measure", "Setting/Help"), each an ordered list of commands in
// the user's order (kept in the global settings as "container_" + id), and
// the one dispatcher that turns a click on a command into its action. One
// per process, GUI thread only.
class IconContainerManage : public CommandContainerPort
{
    Q_OBJECT
public:
    static IconContainerManage* getInstance();
    // Builds the containers in the user's saved order.
    explicit IconContainerManage(QObject* parent = nullptr);

    // Moves command moveFrom of the container onto the place of moveTo and
    // stores the new order; views show it when they next read their rows.
    Q_INVOKABLE void move(QString uniqueId, QString moveFrom, QString moveTo);
    // Runs the command, then closes the popups and model panels it leaves
    // behind and announces it with doOperation_Notify.
    Q_INVOKABLE void doOperation(QString containerId, QString iconId);
    void runCommand(const QString& containerId, const QString& iconId) override { doOperation(containerId, iconId); }

    // The live list of a container, or null for an unknown id.
    const QList<IconItem>* container(const QString& containerId) const;
    static QStringList containerIds();

private:
    using Action = std::function<void()>;

    void buildContainers_();
    void buildActions_();
    void applySavedOrder_(const QString& containerId, QList<IconItem>& items) const;
    void storeOrder_(const QString& containerId) const;

    bool needsSelectedModel_(const QString& iconId);
    void followMeasuringOverlay_(const QString& iconId);
    void closeLeftovers_(const QString& iconId);
    static Action toggle_(const char* flag);
    void checkCollisions_();
    static void revealPath_(const QString& path, const QString& folder);

    QHash<QString, QList<IconItem>> containers;
    QHash<QString, QHash<QString, Action>> actions;
};

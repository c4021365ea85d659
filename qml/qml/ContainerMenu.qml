import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQml 2.15
import Vexil 1.0
import "../component"

// One command group as a menu: its commands in the order the user left
// them, each run by the dispatcher as a click on its icon would be.
VxMenu {
    id: menu
    property alias containerId: commands.uniqueId
    objectName: "commands_" + containerId

    IconContainerModel { id: commands }

    Instantiator {
        model: commands
        delegate: MenuItem {
            objectName: "command_" + itemId
            text: rawText
            onTriggered: IconContainerManage.doOperation(menu.containerId, itemId)
        }
        onObjectAdded: menu.insertItem(index, object)
        onObjectRemoved: menu.removeItem(object)
    }
}

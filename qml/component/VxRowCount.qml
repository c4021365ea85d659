import QtQuick 2.15

// The row count of a list model, as a property that follows the model.
QtObject {
    id: counter
    property var model
    property int count: 0
    function recount() { count = model ? model.rowCount() : 0 }
    onModelChanged: recount()
    Component.onCompleted: recount()
    property Connections watch: Connections {
        target: counter.model
        function onRowsInserted() { counter.recount() }
        function onRowsRemoved() { counter.recount() }
        function onModelReset() { counter.recount() }
    }
}

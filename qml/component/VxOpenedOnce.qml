import QtQuick 2.15

// Makes its window the first time `wanted` turns true and keeps it from
// then on, as it was left: a window that most runs never open is not built
// while the program starts.
Loader {
    property bool wanted: false
    property bool opened: false
    active: opened
    onWantedChanged: if (wanted) opened = true
    Component.onCompleted: opened = wanted
}

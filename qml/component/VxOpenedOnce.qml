import QtQuick 2.15

// Makes its window the first time `wanted` turns true and keeps it from
// then on, as it was left, so that start-up does not pay for a window the
// user may never open.
Loader {
    property bool wanted: false
    property bool opened: false
    active: opened
    onWantedChanged: if (wanted) opened = true
    Component.onCompleted: opened = wanted
}

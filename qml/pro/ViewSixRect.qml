import QtQuick 2.15
import QtQuick.Window 2.15
import Vexil 1.0
import "../component"

// The orientation cube: it turns with the scene, and a click on a face turns
// the scene to look at it. Declared after the scene view, so it is drawn
// after the scene pass of the same frame.
OpenGLItem {
    objectName: "orientationCube"
    isCanRender: visible
    screenRatio: Screen.devicePixelRatio
    width: VxStyle.size("viewCubeSize")
    height: VxStyle.size("viewCubeSize")
}

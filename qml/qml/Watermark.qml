import QtQuick 2.15
import Vexil 1.0
import "../component"

// The texts over the top left of the view while the window is recorded:
// the program's name and the user's own lines (date, author, free text,
// each when its box is ticked in the recording panel).
Item {
    id: mark
    objectName: "watermark"
    property bool dateOn: true
    property string dateText: Qt.formatDate(new Date(), Qt.ISODate)
    property bool authorOn: false
    property string authorText: ""
    property bool freeOn: false
    property string freeText: ""
    readonly property string userLines: (dateOn ? dateText + "\n" : "") + (authorOn ? authorText + "\n" : "")
                                        + (freeOn ? freeText : "")
    visible: ScreenShot.screenRecordVisible

    Text {
        objectName: "watermarkName"
        y: VxStyle.size("watermarkNameTop")
        color: VxStyle.watermarkText
        font.family: "Microsoft Yahei"
        font.pixelSize: VxStyle.fontSize("watermarkName")
        text: "Powered by VOLMIRAX"
    }
    Text {
        objectName: "watermarkLines"
        y: VxStyle.size("watermarkLinesTop")
        color: VxStyle.watermarkText
        font.family: "Microsoft Yahei"
        font.pixelSize: VxStyle.fontSize("watermarkLines")
        text: mark.userLines
    }
}

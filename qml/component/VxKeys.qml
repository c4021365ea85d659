pragma Singleton
import QtQuick 2.15

// Where the keyboard goes when a click lands on something that does nothing
// with keys (a button, a check box, a choice made): to the 3D view, or in
// the slice preview to the layer preview, so that Delete, Ctrl+A, the arrows
// and Space act at once, as after a click on the view. A click inside a
// dialog leaves the keys with the dialog, which answers Escape. Moving the
// keys ends typing in a field, which takes its number as it loses them.
QtObject {
    // Set by the main window.
    property Item home: null

    function topOf(item) {
        while (item.parent)
            item = item.parent
        return item
    }

    // The dialog the clicked control lies in, or home when both lie in the
    // same window; nothing moves for a control of another window.
    function takeBack(from) {
        for (let item = from; item; item = item.parent) {
            if (item.keepsKeys === true && item.visible) {
                // A list is a focus scope: it would hand the keys straight
                // back to the control inside it that has them.
                if (item !== from && from.activeFocus)
                    from.focus = false
                item.forceActiveFocus()
                return
            }
        }
        if (home && home.visible && (!from || topOf(from) === topOf(home)))
            home.forceActiveFocus()
    }
}

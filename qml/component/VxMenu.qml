import QtQuick 2.15
import QtQuick.Controls 2.15

// A menu as wide as its widest entry, so that the keys beside the texts fit.
Menu {
    id: menu
    width: {
        let widest = VxStyle.size("menuMinWidth")
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry)
                widest = Math.max(widest, entry.implicitWidth + leftPadding + rightPadding)
        }
        return widest
    }
}

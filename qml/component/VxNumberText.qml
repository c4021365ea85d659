pragma Singleton
import QtQuick 2.15

// A number as a user types it, read the way the keyboard of their locale
// writes it: the locale's own digits as well as 0-9, its decimal sign (the
// comma of de or fr, the Arabic one) as well as the point the program
// writes. A comma is no decimal sign where the locale groups with it, so
// "1,5" typed under en is refused rather than read as 15 or 1.5.
QtObject {
    readonly property string signedWhole: "[-+\u2212]?[0-9\u0660-\u0669\u06F0-\u06F9\u0966-\u096F\u09E6-\u09EF]*"

    // What a field lets through as the user types, with at most `decimals`
    // digits after the sign; whether it is a number is read() 's to say.
    function typingPattern(decimals) {
        var digits = "[0-9\u0660-\u0669\u06F0-\u06F9\u0966-\u096F\u09E6-\u09EF]"
        return new RegExp("^" + signedWhole + "(?:[.,\u066B]" + digits + "{0," + Math.max(0, decimals) + "})?$")
    }

    // The typed text in the program's own form ("-1.5"), or "" when it is no
    // number in that locale.
    function normalized(text, locale) {
        var zero = locale.zeroDigit.charCodeAt(0)
        var out = ""
        for (var i = 0; i < text.length; ++i) {
            var c = text.charAt(i)
            var code = text.charCodeAt(i)
            if (code >= zero && code <= zero + 9)
                out += String.fromCharCode(48 + code - zero)
            else if (c === locale.decimalPoint)
                out += "."
            else if (c === "\u2212" || c === locale.negativeSign)
                out += "-"
            else
                out += c
        }
        out = out.trim()
        return /^[-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?$/.test(out) ? out : ""
    }

    // The typed number, NaN when the text is none.
    function read(text, locale) {
        var plain = normalized(text, locale)
        return plain === "" ? NaN : Number(plain)
    }
}

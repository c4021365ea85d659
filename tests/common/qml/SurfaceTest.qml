import QtQuick 2.15
import QtTest 1.15

// A test of one object's QML surface: a property bound from QML follows
// writes from QML and from C++ ("Cpp", set by the test program), and each
// write announces itself.
TestCase {
    id: surface

    property QtObject target

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: binderComponent
        QtObject {
            property var value
        }
    }

    property var spies: []

    function spyOn(signalName) {
        var spy = spyComponent.createObject(surface, {target: surface.target, signalName: signalName})
        spies.push(spy)
        return spy
    }

    // Spies are let go of after each test, so none sees a later test's signals.
    function cleanup() {
        for (var i = 0; i < spies.length; ++i) {
            spies[i].target = null
            spies[i].destroy()
        }
        spies = []
    }

    // An object whose `value` is bound to the property.
    function bind(name) {
        var binder = binderComponent.createObject(surface)
        binder.value = Qt.binding(function() { return surface.target[name] })
        return binder
    }

    function same(actual, expected) {
        if (typeof expected === "string" && expected.charAt(0) === "#")
            return Qt.colorEqual(actual, expected)
        if (Array.isArray(expected))
            return JSON.stringify(actual) === JSON.stringify(expected)
        return actual === expected
    }

    function expectValue(binder, name, expected, side) {
        verify(same(binder.value, expected),
               name + " reads " + binder.value + " after " + side + " wrote " + expected)
    }

    // Writes a from QML, then b from C++: one notify each, the binding follows.
    function checkBothSides(name, a, b, notify) {
        var binder = bind(name)
        var spy = spyOn(notify || name + "_Notify")
        target[name] = a
        compare(spy.count, 1, name + " announced the QML write")
        expectValue(binder, name, a, "QML")
        verify(Cpp.write(target, name, b), name + " written from C++")
        compare(spy.count, 2, name + " announced the C++ write")
        expectValue(binder, name, b, "C++")
        binder.destroy()
    }

    // A read-only property: a change of the program's state made by the C++
    // action reaches the binding with its notify.
    function checkChangeFromCpp(name, action, expected, notify) {
        var binder = bind(name)
        var spy = spyOn(notify || name + "_Notify")
        Cpp.act(action)
        verify(spy.count >= 1, name + " announced the change of " + action)
        expectValue(binder, name, expected, action)
        binder.destroy()
    }

    // A write that only asks for the figure to be read again.
    function checkAnnounceOnly(name, written, notify) {
        var binder = bind(name)
        var before = binder.value
        var spy = spyOn(notify)
        target[name] = written
        compare(spy.count, 1, name + " announced the write")
        verify(same(binder.value, before), name + " kept its value")
        verify(Cpp.write(target, name, written), name + " written from C++")
        compare(spy.count, 2, name + " announced the C++ write")
        binder.destroy()
    }
}

#pragma once

// The QML module every QML page imports ("import Vexil 1.0").
extern const char* const kQmlModuleUri;

// Registers the QML types that pages create themselves (one object per
// declaration). Call once, on the GUI thread, before registerQmlSingletons.
void registerQmlTypes();

// Registers the program's process-wide objects as QML singletons of the
// module, creating each right after its registration so that every one
// exists once this returns. Call once, on the GUI thread, before QML loads.
void registerQmlSingletons();

// Registers the program's creatable QML types of the module (the 3D view,
// its orientation cube and its selection overlay). Call once, on the GUI
// thread, before QML loads.
void registerQmlTypes();

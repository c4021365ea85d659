#pragma once

class MeshLoaderProxy;

// Registers every built-in file format with the registry, in the fixed order
// that decides which loader gets an overlapping suffix. Naming each format
// here also keeps the linker from dropping any of them.
void registerBuiltinFormats(MeshLoaderProxy* registry);

// Makes the registry take the built-in formats when it is made (at once if it
// exists already). Start-up calls it before the first file is opened.
void installBuiltinFormats();

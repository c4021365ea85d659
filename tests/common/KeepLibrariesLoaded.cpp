// Linked into the tests of a sanitizer build only. Shared objects stay loaded
// until the process ends: the GL driver unloads itself when the last context
// goes, and the leak check at exit could then neither read the driver's own
// globals nor name it in a stack.
extern "C" int dlclose(void*)
{
    return 0;
}

#pragma once

// Warning lines of the geometry kernel's failures. Kernel routines never
// return errors to their callers; they skip or stop and leave this trace.
namespace KernelLog {

// "#!!!!Error LINE <line> FILE <file>  FUNC: <function>"
void errorLine(int line, const char* file, const char* function);
// A short fixed text such as "ERROR LEFT 0".
void message(const char* text);

} // namespace KernelLog

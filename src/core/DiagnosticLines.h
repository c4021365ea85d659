#pragma once

// The program's fixed-form error and warning lines, as warnings of the core's log:
// "#!!!!Error LINE <line> FILE <file>  FUNC: <function>" and the same with
// "###!!!WARN LINE " for warnings.
void logErrorLine(int line, const char* file, const char* function);
void logWarnLine(int line, const char* file, const char* function);

#define VOLMIRAX_ERROR_LINE(function) logErrorLine(__LINE__, __FILE__, function)
#define VOLMIRAX_WARN_LINE(function) logWarnLine(__LINE__, __FILE__, function)

#pragma once

#include <QTest>

// A test waits for what it checks as a user would wait on a busy machine: a
// job, a menu, a panel or a click's answer can take far longer than Qt's five
// seconds when every core is taken (or under a sanitizer), and opening a
// sliced file took more than a minute. A passing wait is no slower.
#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer every memory access is checked: the same work takes
// ten to twenty times longer.
constexpr int kPatientWaitMs = 900000;
#else
constexpr int kPatientWaitMs = 180000;
#endif
#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kPatientWaitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kPatientWaitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, kPatientWaitMs)

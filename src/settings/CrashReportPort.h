#pragma once

#include <QString>

// Where a fatal condition is shown. The window's crash dialog (CrashDialog)
// implements it and is installed at start-up; until then it goes to the log.
class CrashReportPort
{
public:
    static CrashReportPort* instance();
    static void install(CrashReportPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(CrashReportPort* (*maker)());

    virtual ~CrashReportPort();

    // kind 1: acknowledging the report ends the program.
    virtual void show(const QString& text, int kind);
};

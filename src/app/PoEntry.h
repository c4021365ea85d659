#pragma once

#include <QString>

// One entry of a ".po" translation file. The texts are kept exactly as they
// stand between the quotes in the file: escape sequences stay as written.
struct PoEntry
{
    QString msgctxt;
    // The whole "#:" reference line.
    QString position;
    QString msgid;
    QString msgstr;
};

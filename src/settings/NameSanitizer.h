#pragma once

#include <QString>

// Names read from files (profiles, printers) become parts of settings keys
// and of file names. Cleaning drops what would break either: control
// characters, the key marks "@@" and "&@", a last '@' and path separators.
class NameSanitizer
{
public:
    static QString clean(QString name);
};

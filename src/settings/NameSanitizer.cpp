#include "settings/NameSanitizer.h"

QString NameSanitizer::clean(QString name)
{
    QString cleaned;
    cleaned.reserve(name.size());
    for (QChar c : qAsConst(name)) {
        if (c.category() != QChar::Other_Control && c != '/' && c != '\\')
            cleaned.append(c);
    }
    // Removing one mark may join its neighbours into another.
    int before;
    do {
        before = cleaned.size();
        cleaned.remove(QLatin1String("@@"));
        cleaned.remove(QLatin1String("&@"));
    } while (cleaned.size() != before);
    // A last '@' would join the "@@" that follows a name in a key into a
    // mark one place early, and the name would be read back without it.
    while (cleaned.endsWith('@'))
        cleaned.chop(1);
    return cleaned;
}

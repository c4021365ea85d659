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
    return cleaned;
}

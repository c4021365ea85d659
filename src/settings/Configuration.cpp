/*
 * Turns settings text into map entries and back. Reading trims a line, splits it at the first
 * colon, strips quotes or trailing "#" text, decodes escapes and renames old keys before the entry
 * is stored. An inherit entry merges the parent's entries as soon as it is met, so the parent has
 * to be among the candidates by then. Writing filters the map, encodes what remains and replaces
 * the target file in one step. Filters and renaming work on the plain parameter name, which lets
 * one rule cover a key and its profile copies.
 */
#include "settings/Configuration.h"

#include <QFile>
#include <QSaveFile>
#include <QSet>

#include "settings/ConfigSet.h"
#include "settings/SettingsLog.h"

namespace {

const char* const kInheritKey = "__inherit";
// Opens a profile key and separates its parts: "@@Fast@@speed" splits into "", "Fast" and "speed".
const char* const kProfileMark = "@@";
const char* const kSupportProfileMark = "&@";

// Keys renamed since older program versions wrote them.
const QHash<QString, QString>& legacyKeys()
{
    static const QHash<QString, QString> table{
        {"bottomLayExposureTime", "bottomLayerExposureTime"},
        {"bottomLayCount", "bottomLayerCount"},
    };
    return table;
}

// Entries that describe the printer model itself; an import never overwrites them.
const QSet<QString>& fixedKeys()
{
    // Plain names suffice, because mergeFrom looks up the result of compareKey:
    // "@@Fast@@resinModel" is held back just like "resinModel".
    static const QSet<QString> keys{
        "__name", "__inherit", "readFileFormat", "writeFileFormat", "defaultSlicerExport",
        "netSendFileFormat", "bPluginSupport", "bImageMask", "bImageMaskVisible", "gcodeEditVisible",
        "gcodeEditable", "supportLang", "bImageBlurVisible", "fillPatternModel", "resinModel",
    };
    return keys;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

int hexDigit(char c)
{
    // Both letter cases are accepted, although encodeField writes capitals. The -1 lets
    // decodeField tell an escape from a stray "%".
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text after an opening quote up to the same quote, or to the end when unclosed.
QByteArray unquote(const QByteArray& text)
{
    // The text must not be empty; callers check with startsWithQuote first. The text starts at 1,
    // hence the length close - 1: for "ab" in quotes, close is 3 and two characters are taken.
    const char quote = text.at(0);
    const int close = text.indexOf(quote, 1);
    return close < 0 ? text.mid(1) : text.mid(1, close - 1);
}

bool startsWithQuote(const QByteArray& text)
{
    return !text.isEmpty() && (text.at(0) == '"' || text.at(0) == '\'');
}

QByteArray keyText(const QByteArray& beforeColon)
{
    // Leading blanks are already gone, since readLine_ trims the whole line; what is left is the
    // gap before the colon.
    int end = beforeColon.size();
    while (end > 0 && isBlank(beforeColon.at(end - 1)))
        --end;
    const QByteArray key = beforeColon.left(end);
    return startsWithQuote(key) ? unquote(key) : key;
}

QByteArray valueText(const QByteArray& afterColon)
{
    int begin = 0;
    while (begin < afterColon.size() && isBlank(afterColon.at(begin)))
        ++begin;
    const QByteArray value = afterColon.mid(begin);
    if (startsWithQuote(value))
        return unquote(value);
    // Without quotes the value ends at the first "#", and the blanks before it go too: "0.05 #
    // note" gives "0.05".
    int end = value.indexOf('#');
    if (end < 0)
        end = value.size();
    while (end > 0 && isBlank(value.at(end - 1)))
        --end;
    return value.left(end);
}

bool hasMark(const QString& key)
{
    // Looser than isProfileKey, as the mark may stand anywhere in the key. It decides just the
    // place in the written file.
    return key.contains(QLatin1String(kProfileMark)) || key.contains(QLatin1String(kSupportProfileMark));
}

QString renameLegacyKey(const QString& key)
{
    const auto& table = legacyKeys();
    // The three parts that isProfileKey guarantees make parts[2] valid. "@@Fast@@bottomLayCount"
    // becomes "@@Fast@@bottomLayerCount", with the profile part unchanged.
    if (Configuration::isProfileKey(key)) {
        QStringList parts = key.split(QLatin1String(kProfileMark), Qt::KeepEmptyParts);
        auto it = table.find(parts[2]);
        if (it == table.end())
            return key;
        parts[2] = it.value();
        return parts.join(QLatin1String(kProfileMark));
    }
    return table.value(key, key);
}

} // namespace

Configuration::Configuration() = default;

Configuration::Configuration(const QString& path, const QList<Configuration*>* candidates, const QString& matchKey,
                             bool keepOrder, bool skipParentProfileKeys)
{
    // The result is not passed on: when the file cannot be opened, the object has no entries but
    // does have its filePath.
    load(path, candidates, matchKey, keepOrder, skipParentProfileKeys);
}

bool Configuration::isProfileKey(const QString& key)
{
    // A profile name that itself holds "@@" gives more than three parts and fails the test.
    // "@@@@speed" passes with an empty profile name, which storeEntry_ checks for separately.
    return key.startsWith(QLatin1String(kProfileMark))
        && key.split(QLatin1String(kProfileMark), Qt::KeepEmptyParts).size() == 3;
}

QString Configuration::compareKey(const QString& key)
{
    return isProfileKey(key) ? key.split(QLatin1String(kProfileMark), Qt::KeepEmptyParts).at(2) : key;
}

QByteArray Configuration::encodeField(const QString& text, bool isKey)
{
    static const char hex[] = "0123456789ABCDEF";
    // Works on UTF-8 bytes. Those of characters outside ASCII are above 0x7F and pass through
    // unescaped.
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (int i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        // Unsigned, because where char is signed a byte above 0x7F would be negative, pass for a
        // control character and index hex out of range.
        const uchar u = static_cast<uchar>(c);
        const bool atEdge = i == 0 || i == utf8.size() - 1;
        // A tab counts as a control character, so just the space needs the edge test. The key
        // "a:b" becomes "a%3Ab", while the same text as a value keeps its colon, since reading
        // splits at the first one.
        const bool escape = c == '%' || c == '#' || u < 0x20 || u == 0x7F || (isKey && c == ':')
            || (atEdge && c == ' ') || (i == 0 && (c == '"' || c == '\''));
        if (escape) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

QString Configuration::decodeField(const QByteArray& raw)
{
    // A bare "#" or a "%" that starts no escape is dropped, as older versions did.
    QByteArray out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '#')
            continue;
        if (c == '%') {
            // Needs two hexadecimal digits after the "%". Otherwise the "%" alone is dropped and
            // the rest stays: "5%2" reads as "52", "%41" as "A".
            if (i + 2 < raw.size() && hexDigit(raw.at(i + 1)) >= 0 && hexDigit(raw.at(i + 2)) >= 0) {
                out += static_cast<char>(hexDigit(raw.at(i + 1)) * 16 + hexDigit(raw.at(i + 2)));
                i += 2;
            }
            continue;
        }
        out += c;
    }
    // Converted once at the end, because the bytes of one character may come from several escapes.
    return QString::fromUtf8(out);
}

bool Configuration::load(const QString& path, const QList<Configuration*>* candidates, const QString& matchKey,
                         bool keepOrder, bool skipParentProfileKeys)
{
    filePath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(settingsLog) << "Cann't load file:" << path;
        return false;
    }
    // Whole lines: a long value must not spill over into a second entry.
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.isEmpty())
            readLine_(line, candidates, matchKey, keepOrder, skipParentProfileKeys);
    }
    // Must come after the lines are read: merging a parent sets modified, and a freshly loaded
    // file would otherwise count as changed.
    modified = false;
    return true;
}

void Configuration::readLine_(QByteArray line, const QList<Configuration*>* candidates, const QString& matchKey,
                              bool keepOrder, bool skipParentProfileKeys)
{
    int end = line.size();
    while (end > 0 && (line.at(end - 1) == '\n' || line.at(end - 1) == '\r' || isBlank(line.at(end - 1))))
        --end;
    int begin = 0;
    while (begin < end && isBlank(line.at(begin)))
        ++begin;
    line = line.mid(begin, end - begin);

    // Lines without a colon, blank ones included, are skipped. Later colons belong to the value:
    // "a:b:c" gives key "a" and value "b:c".
    const int colon = line.indexOf(':');
    if (colon < 0)
        return;
    // Quotes are stripped before decoding, so an escaped quote stays part of the text. Renaming
    // comes last because the table holds decoded names.
    const QString key = renameLegacyKey(decodeField(keyText(line.left(colon))));
    const QString value = decodeField(valueText(line.mid(colon + 1)));
    storeEntry_(key, value, candidates, matchKey, keepOrder, skipParentProfileKeys);
}

void Configuration::storeEntry_(QString key, const QString& value, const QList<Configuration*>* candidates,
                                const QString& matchKey, bool keepOrder, bool skipParentProfileKeys)
{
    // Without candidates the inherit entry is stored like any other and no parent is sought.
    if (key == QLatin1String(kInheritKey) && candidates) {
        parent = findByValue(value, *candidates, matchKey);
        // Not overwriting keeps what was read before this line, and later lines replace inherited
        // values through insert. The file's own values thus win wherever the inherit line stands.
        mergeFrom(parent, false, nullptr, false, skipParentProfileKeys);
        if (keepOrder && parent)
            keyOrder += parent->keyOrder;
    }
    // A key that occurs twice keeps its last value, while keyOrder lists it twice.
    values.insert(key, value);
    if (keepOrder)
        keyOrder.append(key);
    if (isProfileKey(key)) {
        const QString profile = key.split(QLatin1String(kProfileMark), Qt::KeepEmptyParts).at(1);
        if (!profile.isEmpty())
            profileNames.insert(profile);
    }
}

void Configuration::mergeFrom(const Configuration* parent, bool excludeFixed, const QHash<QString, int>* includeKeys,
                              bool overwrite, bool skipProfileKeys)
{
    if (!parent)
        return;
    for (auto it = parent->values.constBegin(); it != parent->values.constEnd(); ++it) {
        const QString& key = it.key();
        if (skipProfileKeys && key.startsWith(QLatin1String(kProfileMark)))
            continue;
        const QString compare = compareKey(key);
        if (excludeFixed && fixedKeys().contains(compare))
            continue;
        if (includeKeys && !includeKeys->contains(compare))
            continue;
        // An equal value is left alone, so modified is set just when an entry is added or changed.
        auto own = values.constFind(key);
        if (own != values.constEnd() && (!overwrite || own.value() == it.value()))
            continue;
        values.insert(key, it.value());
        modified = true;
    }
}

QByteArray Configuration::formatEntries_(bool writeAll, const QHash<QString, int>* includeKeys,
                                         bool onlyCurrentProfile) const
{
    const QString currentProfile = values.value("currProfile");
    // Stays null for a full write or without an inherit entry; no entry is then dropped for
    // matching the factory.
    const Configuration* factory = nullptr;
    if (!writeAll && !getInherit().isEmpty())
        factory = ConfigSet::getInstance()->findMachineConfByType(getInherit());

    // The map is sorted and "@" comes before letters and "_", so profile keys would otherwise
    // precede "__inherit" in the file.
    QByteArray head;
    QByteArray tail;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const QString& key = it.key();
        const QString compare = compareKey(key);
        if (onlyCurrentProfile && isProfileKey(key)
            && key.split(QLatin1String(kProfileMark), Qt::KeepEmptyParts).at(1) != currentProfile)
            continue;
        if (factory && factory->values.value(compare) == it.value())
            continue;
        if (includeKeys && !includeKeys->contains(compare))
            continue;
        QByteArray& out = hasMark(key) ? tail : head;
        out += encodeField(key, true);
        out += ':';
        out += encodeField(it.value(), false);
        out += '\n';
    }
    return head + tail;
}

bool Configuration::save(const QString& path, bool writeAll, const QHash<QString, int>* includeKeys,
                         bool onlyCurrentProfile) const
{
    const QString target = path.isEmpty() ? filePath : path;
    qCDebug(settingsLog) << "save to file:" << target;
    // The method is const and leaves modified as it was; resetting it after a successful save is
    // up to the caller.
    const QByteArray content = formatEntries_(writeAll, includeKeys, onlyCurrentProfile);
    QSaveFile file(target);
    // commit() does not see a failure of its own last flush (a full disk
    // would leave a cut file at the target): flush first.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush()
        || !file.commit()) {
        qCWarning(settingsLog) << "Cann't write config :######" << target;
        return false;
    }
    return true;
}

QString Configuration::getInherit() const
{
    return values.value(kInheritKey);
}

QString Configuration::machineName() const
{
    return values.value("__name", "None");
}

void Configuration::setMachineName(const QString& name)
{
    values.insert("__name", name);
}

Configuration* Configuration::findByValue(const QString& value, const QList<Configuration*>& candidates,
                                          const QString& key)
{
    // Case does not matter and the first match wins. A candidate without the key compares as the
    // placeholder, so an empty wanted value does not match it.
    const QString wanted = value.toLower();
    for (Configuration* candidate : candidates) {
        if (candidate->values.value(key, "--not-existed--").toLower() == wanted)
            return candidate;
    }
    return nullptr;
}

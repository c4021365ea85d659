// Names and folders proposed for exported slice files.
#include "io/IoLog.h"
#include "io/MyFileDialog.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include "slicer/LayerPreviewPort.h"
#include "settings/ConfigSet.h"
#include "settings/CurrentMachinePara.h"
#include "settings/PluginCatalogPort.h"
#include "io/UserFileRequests.h"

namespace {

// Stands in for the printer's own filter while two-part parameters are in use. The proposed suffix
// and the filter shown both switch to it, so they agree.
const char* const kExtendedFilter = "VOLMIRAX slicer(*.vxr)";
// These three keys name values in the global settings; under a changed key, values already stored
// are no longer found.
const char* const kLastExportSuffix = "lastExportSuffix";
const char* const kDefaultExportPath = "defaultExportPath";
const char* const kDefaultSaveAsPath = "defaultSaveAsPath";
// Upper bound for the search in getUniqueFileName, however many files the folder holds.
constexpr qint64 kMaxUniqueTries = 100000000;

// Takes off at most one zero and never the only character: "07" gives "7", "00" gives "0" and "0"
// stays.
QString withoutLeadingZero(QString text)
{
    if (text.size() > 1 && text.startsWith('0'))
        text.remove(0, 1);
    return text;
}

// The text after the last dot, without the dot: "a.tar.gz" gives "gz". Empty when there is no dot.
QString suffixOf(const QString& path)
{
    const int dot = path.lastIndexOf('.');
    return dot < 0 ? QString() : path.mid(dot + 1);
}

} // namespace

// The name ends at its first dot and blanks become underscores, so "my part.v2.stl" gives
// "_my_part". Printer types with the prefix tested below get the fixed name "print" instead. Empty
// without a slice preview.
QString MyFileDialog::getDefaultExportFileBaseName() const
{
    LayerPreviewPort* painter = LayerPreviewPort::current();
    if (!painter)
        return QString();
    QString name = '_' + QFileInfo(painter->printSummary().currFileName).baseName().replace(' ', '_');
    if (CurrentMachinePara::getInstance()->machineType.startsWith(QLatin1String("SparkMaker")))
        name = QStringLiteral("print");
    return name;
}

// Proposes the suffix of the last export if the current filter still offers it, otherwise the
// first one in the filter. Empty without a slice preview.
QString MyFileDialog::getDefaultExportFileSuffix() const
{
    LayerPreviewPort* painter = LayerPreviewPort::current();
    if (!painter)
        return QString();
    QString filter = painter->printSummary().previewSaveFilter;
    if (CurrentMachinePara::getInstance()->isTwoPartParaInUse())
        filter = QLatin1String(kExtendedFilter);
    const QString last = ConfigSet::getInstance()->getGlobalConfParaS(QLatin1String(kLastExportSuffix));
    qCDebug(ioLog) << "suffix:" << filter << last;
    QString result;
    // The parenthesis or blank after the suffix makes it match as a whole: a remembered "vx" is
    // not found in "*.vxr)".
    if (!last.isEmpty() && (filter.contains("*." + last + ')') || filter.contains("*." + last + ' '))) {
        result = last;
    } else {
        // From "Slices (*.zip *.vxr)" this cuts "zip *.vxr", which the section call below shortens
        // to "zip".
        const int a = filter.indexOf(QLatin1String("*."));
        const int b = filter.indexOf(')');
        if (a >= 0 && b >= 0 && a < b)
            result = filter.mid(a + 2, b - a - 2);
        // A first group of several patterns proposes its first suffix.
        result = result.section(' ', 0, 0);
    }
    qCDebug(ioLog) << "defaultSuffix:" << result;
    return result;
}

// Lists the formats for the export dialog with the group of the proposed suffix in front, since Qt
// preselects the first group.
QString MyFileDialog::exportFilter() const
{
    LayerPreviewPort* painter = LayerPreviewPort::current();
    if (!painter)
        return QString();
    QString filter = painter->printSummary().previewSaveFilter;
    const QString suffix = getDefaultExportFileSuffix();
    CurrentMachinePara* machine = CurrentMachinePara::getInstance();
    if (machine->isTwoPartParaInUse())
        return QLatin1String(kExtendedFilter);
    // A plug-in with formats of its own for this printer offers only those.
    PluginCatalogPort* plugins = PluginCatalogPort::instance();
    if (plugins->hasMachineSpecifyFormat(machine->machineType))
        filter = plugins->suffixFilter(1);
    return moveFilterToFront_(filter, "*." + suffix);
}

// Searches from the end because a leading group may list all patterns and would match before the
// specific one. With "All (*.a *.b);;A (*.a);;B (*.b)" and "*.b", group B moves to the front.
// Without a match the order stays.
QString MyFileDialog::moveFilterToFront_(const QString& filters, const QString& pattern)
{
    QStringList entries = filters.split(QStringLiteral(";;"));
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries.at(i).contains(pattern)) {
            entries.move(i, 0);
            break;
        }
    }
    return entries.join(QStringLiteral(";;"));
}

// The signal goes out even when the list is unchanged. An empty filter gives a list of one empty
// entry, not an empty list.
void MyFileDialog::updateDefaultExportFileSuffixList()
{
    defaultExportFileSuffixList = exportFilter().split(QStringLiteral(";;"));
    emit defaultExportFileSuffixList_Notify();
}

QString MyFileDialog::generateFormatFileName(QString format, QString f) const
{
    if (format.isEmpty())
        return f;
    return fillDateTokens(format, f, QDateTime::currentDateTime());
}

// Case matters: {mm} is the month and {MM} the minute. For 7 March 2024, 09:05,
// "{yy}{m}{d}_{H}{MM}" becomes "2437_905". The moment must be valid, because the split has to
// yield six parts. A bare {f} stays; getUniqueFileName fills that one.
QString MyFileDialog::fillDateTokens(QString format, const QString& f, const QDateTime& moment)
{
    const QStringList parts = moment.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")).split('-');
    const QString& year = parts.at(0);
    const QString& month = parts.at(1);
    const QString& day = parts.at(2);
    const QString& hour = parts.at(3);
    const QString& minute = parts.at(4);
    const QString& second = parts.at(5);
    format.replace(QLatin1String("{yyyy}"), year)
        .replace(QLatin1String("{yyy}"), year.right(3))
        .replace(QLatin1String("{yy}"), year.right(2))
        .replace(QLatin1String("{y}"), year.right(1))
        .replace(QLatin1String("{mm}"), month)
        .replace(QLatin1String("{m}"), withoutLeadingZero(month))
        .replace(QLatin1String("{dd}"), day)
        .replace(QLatin1String("{d}"), withoutLeadingZero(day))
        .replace(QLatin1String("{HH}"), hour)
        .replace(QLatin1String("{H}"), withoutLeadingZero(hour))
        .replace(QLatin1String("{MM}"), minute)
        .replace(QLatin1String("{M}"), withoutLeadingZero(minute))
        .replace(QLatin1String("{SS}"), second)
        .replace(QLatin1String("{S}"), withoutLeadingZero(second));
    // Last, so that a name holding a token is never expanded.
    return format.replace(QLatin1String("%{f}"), f);
}

// Fills {f} and a counter {n<digits>:<start>:<step>}, then counts up to a free name. With
// "{f}_{n000:1:1}" and /out/cube.stl, where cube_001.stl exists, the result is /out/cube_002.stl.
// Without a well-formed counter the given name comes back unchanged.
QString MyFileDialog::getUniqueFileName(QString format, QString s) const
{
    if (format.isEmpty())
        return s;
    const int h = format.indexOf(QLatin1String("{n"));
    if (h < 0)
        return s;
    const int e = format.indexOf('}', h + 3);
    if (e < 0)
        return s;
    const QString token = format.mid(h, e - h + 1);
    const QStringList fields = format.mid(h + 2, e - h - 2).split(':');
    if (fields.size() != 3)
        return s;
    // The length of the first field is the minimum number of digits, whatever its characters:
    // "000" pads 7 to 007, while 1000 keeps all four digits.
    const int width = fields.at(0).size();
    // Text that is not a number reads as 0, for the start as for the step.
    qint64 n = fields.at(1).toLongLong();
    const qint64 step = fields.at(2).toLongLong();

    const bool separated = s.contains('/') || s.contains('\\');
    const QFileInfo info(s);
    const QString folder = info.absolutePath();
    const QString suffix = suffixOf(info.fileName());
    const QString named = QString(format).replace(QLatin1String("{f}"), info.baseName());
    auto candidateName = [&](qint64 number) {
        QString name = QString(named).replace(token, QStringLiteral("%1").arg(number, width, 10, QLatin1Char('0')));
        return suffix.isEmpty() ? name : name + '.' + suffix;
    };
    // A bare name has no folder to search, so it gets the start number without a look at the disk.
    if (!separated)
        return candidateName(n);

    // One listing of the folder instead of an existence test per try: every
    // taken name can refuse only one candidate, so the search ends after at
    // most one try more than the folder holds files.
    const QStringList listed =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    const QSet<QString> taken(listed.begin(), listed.end());
    // With step 0 each try would build the same name, so one is enough.
    const qint64 tries = std::min<qint64>(kMaxUniqueTries, step == 0 ? 1 : qint64(taken.size()) + 1);
    for (qint64 i = 0; i < tries; ++i, n += step) {
        const QString name = candidateName(n);
        if (!taken.contains(name))
            return folder + '/' + name;
    }
    // No free name within the tries: the caller gets its own path back, which may already be
    // taken.
    return s;
}

QString MyFileDialog::getDefaultExportDir() const
{
    return ConfigSet::getInstance()->getGlobalConfParaS(QLatin1String(kDefaultExportPath));
}

QString MyFileDialog::getDefaultSaveAsDir() const
{
    return ConfigSet::getInstance()->getGlobalConfParaS(QLatin1String(kDefaultSaveAsPath));
}

// Stores the text unchecked; isValidDir is a separate call.
void MyFileDialog::setDefaultExportDir(QString s)
{
    ConfigSet::getInstance()->setGlobalConfParaS(QLatin1String(kDefaultExportPath), s);
}

void MyFileDialog::setDefaultSaveAsDir(QString s)
{
    ConfigSet::getInstance()->setGlobalConfParaS(QLatin1String(kDefaultSaveAsPath), s);
}

// An empty text passes; a path to a file or to nothing does not.
bool MyFileDialog::isValidDir(QString s) const
{
    return s.isEmpty() || QFileInfo(s).isDir();
}

// Lower case matters because getDefaultExportFileSuffix compares with case. The report hook is
// optional, and calling an empty one would throw.
void MyFileDialog::rememberExportSuffix_(const QString& path)
{
    // NAME.ZIP is a zip file like any other: the next export proposes zip.
    const QString suffix = suffixOf(path).toLower();
    if (usageReport)
        usageReport(QStringLiteral("suffix"), suffix);
    ConfigSet::getInstance()->setGlobalConfParaS(QLatin1String(kLastExportSuffix), suffix);
}

void MyFileDialog::exportSlicedFile(const QString& path)
{
    UserFileRequests::getInstance()->save(path);
    rememberExportSuffix_(path);
}

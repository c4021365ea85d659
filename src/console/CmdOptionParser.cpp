/*
 * Turns a typed command line into pairs of option name and value, and prints help from the same
 * table of options. Options must be added before parsing, because typed names are resolved against
 * that table. Splitting yields the tokens, and parsing walks them and leaves its result in
 * parsedOptions until the next parse. A token that fits no option is logged and passed over, so
 * the rest of the line still counts.
 */
#include "console/CmdOptionParser.h"

#include "console/ConsoleLog.h"

#include <cstdlib>

void CmdOptionParser::addOption(const QString& name, const QString& description, const QString& valueName,
                                const QString& defaultValue)
{
    const CmdOption option{name, description, valueName, defaultValue};
    // The table serves lookup by name, while the list keeps the order of adding for the help.
    options.insert(name, option);
    optionOrder.append(option);
}

QStringList CmdOptionParser::splitCommandLine(const QString& commandLine)
{
    // The added space ends the last unquoted token: in "--a 5" the 5 is stored only when a space
    // follows it.
    const QString text = commandLine + QLatin1Char(' ');
    QStringList tokens;
    int start = 0;
    bool inQuotes = false;
    bool inSpaces = false;
    QString quoted;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            // A backslash escapes only a quote or another backslash, so "C:\dir" in quotes keeps
            // its single one.
            if (c == QLatin1Char('\\') && i + 1 < text.size()
                && (text.at(i + 1) == QLatin1Char('"') || text.at(i + 1) == QLatin1Char('\\'))) {
                quoted += text.at(++i);
            } else if (c == QLatin1Char('"')) {
                tokens.append(quoted);
                inQuotes = false;
            } else {
                quoted += c;
            }
        } else if (c == QLatin1Char('"')) {
            inQuotes = true;
            start = i + 1;
            quoted.clear();
        } else if (c == QLatin1Char(' ')) {
            if (!inSpaces) {
                tokens.append(text.mid(start, i - start));
                inSpaces = true;
            }
        } else if (inSpaces) {
            inSpaces = false;
            start = i;
        }
    }
    qCDebug(consoleLog) << tokens;
    return tokens;
}

QString CmdOptionParser::quoteValue(const QString& value)
{
    // Backslashes are doubled first. In the other order the one put before a quote would be
    // doubled too, and splitCommandLine would end the value at that quote.
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString CmdOptionParser::resolveName_(const QString& typed) const
{
    if (options.contains(typed))
        return typed;
    const QString withAt = QLatin1Char('@') + typed;
    if (options.contains(withAt)) {
        qCWarning(consoleLog) << "Do you mean @" << typed << "?";
        return withAt;
    }
    if (typed.startsWith(QLatin1Char('@')) && options.contains(typed.mid(1))) {
        qCWarning(consoleLog) << "Do you mean " << typed.mid(1) << "?";
        return typed.mid(1);
    }
    qCWarning(consoleLog) << "#####################Error!Unknow option:" << typed;
    return QString();
}

void CmdOptionParser::parse(const QStringList& tokens)
{
    parsedOptions.clear();
    for (int k = 0; k < tokens.size(); ++k) {
        const QString& token = tokens.at(k);
        if (!token.startsWith(QLatin1String("--"))) {
            if (!token.isEmpty())
                qCWarning(consoleLog) << "#####################Error!Expect option here:" << token;
            continue;
        }
        const QString name = resolveName_(token.mid(2));
        if (name.isEmpty())
            continue;
        const CmdOption& option = options[name];
        QString value;
        if (!option.valueName.isEmpty()) {
            const bool hasNext = k + 1 < tokens.size();
            // A next token starting with "--" is taken as the value only if the option has no
            // default; with one, the default is used and that token is parsed as an option. "-5"
            // is taken either way.
            if (hasNext && (!tokens.at(k + 1).startsWith(QLatin1String("--")) || option.defaultValue.isEmpty()))
                value = tokens.at(++k);
            else if (!option.defaultValue.isEmpty())
                value = option.defaultValue;
            else
                qCWarning(consoleLog) << "#####################Error!Expect parameter for option:" << name;
        }
        parsedOptions.append({name, value});
    }
}

QString CmdOptionParser::helpLine(const CmdOption& option)
{
    // abs keeps the count from going negative: a column of 28 characters gets 3 spaces, one of 10
    // gets 15.
    const auto pad = [](const QString& column) { return QString(std::abs(25 - column.size()), QLatin1Char(' ')); };
    const QString value =
        option.valueName.isEmpty() ? QString() : QLatin1Char('<') + option.valueName + QLatin1Char('>');
    return QStringLiteral("        --%1%2   %3%4  %5%6")
        .arg(option.name, pad(option.name), value, pad(value), option.description, pad(option.description));
}

void CmdOptionParser::printHelp(const QString& filter) const
{
    const QString wanted = filter.toLower();
    // An empty filter is contained in every name, so it lists all options, as "all" does.
    for (const CmdOption& option : optionOrder)
        if (wanted == QLatin1String("all") || option.name.toLower().contains(wanted))
            qCInfo(consoleLog) << helpLine(option);
}

#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One option of the command console: "--" and its name on the command line,
// optionally followed by one value.
struct CmdOption
{
    QString name;
    QString description;
    // Placeholder shown in the help; empty when the option takes no value.
    QString valueName;
    // Used when the value is missing; may be empty.
    QString defaultValue;
};

// Cuts one console command line (also a line of a ".rcd" recording) into
// tokens and options: "--name" introduces an option, a double-quoted token is
// one value even with spaces in it, and inside quotes \" and \\ stand for a
// quote and a backslash. Problems are logged, never raised.
class CmdOptionParser
{
public:
    using ParsedOption = QPair<QString, QString>; // name, value

    // Replaces an option of the same name; the help lists both.
    void addOption(const QString& name, const QString& description, const QString& valueName,
                   const QString& defaultValue);
    bool hasOption(const QString& name) const { return options.contains(name); }

    static QStringList splitCommandLine(const QString& text);
    // The value as a command line carries it: quoted, with quotes and
    // backslashes escaped, so that splitCommandLine gives it back unchanged.
    static QString quoteValue(const QString& value);

    // Fills parsedOptions from the tokens, correcting one missing or
    // superfluous leading "@" of a name.
    void parse(const QStringList& tokens);
    // Logs one help line per option whose lower-cased name contains the
    // filter; "all" lists every option.
    void printHelp(const QString& filter) const;
    static QString helpLine(const CmdOption& option);

    QHash<QString, CmdOption> options;
    QList<CmdOption> optionOrder;
    QList<ParsedOption> parsedOptions;

private:
    // The known option a typed name stands for; empty when there is none.
    QString resolveName_(const QString& typed) const;
};

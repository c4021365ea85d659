/*
 * Checks how a command line is split into tokens, how tokens become name and value pairs, which
 * warnings come with that, and how help lines are laid out. Qt Test calls each _data function
 * first and then runs the test of the same name once per row. The parsing, message and filter
 * tests start from sampleParser, whose four options cover the cases the parser tells apart: no
 * value, a value without default, and a value with default.
 */
#include "console/CmdOptionParser.h"

#include <QtTest>

namespace {

using Pairs = QList<QPair<QString, QString>>;

CmdOptionParser sampleParser()
{
    CmdOptionParser parser;
    parser.addOption("undo", "undo it", "", "");
    parser.addOption("redo", "redo it", "", "");
    // The third argument names the value and the fourth is its default. This option needs a value
    // and has no default, while @help falls back to "all"; the parsing rows below rely on that
    // difference.
    parser.addOption("@openFile", "open", "fileName", "");
    parser.addOption("@help", "help", "subModel", "all");
    return parser;
}

} // namespace

class tst_CmdOptionParser : public QObject
{
    Q_OBJECT
private slots:
    void splitting_data();
    void splitting();
    void parsing_data();
    void parsing();
    void messages_data();
    void messages();
    void helpLines_data();
    void helpLines();
    void helpFilter();
};

void tst_CmdOptionParser::splitting_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tokens");
    // The space at the end of the line adds no empty token, unlike the leading space in the next
    // row.
    QTest::newRow("recorded line") << "--@openFile \"C:/m/a b.stl\" --enterSupportUI "
                                   << QStringList{"--@openFile", "C:/m/a b.stl", "--enterSupportUI"};
    QTest::newRow("leading space gives an empty token") << " --undo" << QStringList{"", "--undo"};
    QTest::newRow("runs of spaces") << "--undo    --redo" << QStringList{"--undo", "--redo"};
    // The text before the quote is gone, and the quoted part is expected twice, the second time
    // with its closing quote. The next row expects the same with nothing before the quote.
    QTest::newRow("quote glued to text") << "ab\"c d\" --undo" << QStringList{"c d", "c d\"", "--undo"};
    QTest::newRow("quote at the start") << "\"x\" --undo" << QStringList{"x", "x\"", "--undo"};
    // Without a closing quote, everything from the quote on yields no token, so --redo is not seen
    // as an option.
    QTest::newRow("unterminated quote loses the rest") << "--undo \"abc --redo" << QStringList{"--undo"};
    // Only spaces separate tokens here, so a line break that follows a space comes back as a token
    // of its own.
    QTest::newRow("line break after a space") << "--undo \n" << QStringList{"--undo", "\n"};
    // After the C++ escapes the line holds "a\"b\\c" in quotes, and the token is a"b\c: a
    // backslash gives way to the quote or backslash after it.
    QTest::newRow("escaped quote and backslash") << "--@openFile \"a\\\"b\\\\c\" "
                                                 << QStringList{"--@openFile", "a\"b\\c"};
    // A backslash before any other character is kept, so Windows paths written without escapes
    // survive.
    QTest::newRow("other backslashes stay") << "--@openFile \"C:\\m\\a.stl\""
                                            << QStringList{"--@openFile", "C:\\m\\a.stl"};
}

void tst_CmdOptionParser::splitting()
{
    QFETCH(QString, line);
    QFETCH(QStringList, tokens);
    QCOMPARE(CmdOptionParser::splitCommandLine(line), tokens);
}

void tst_CmdOptionParser::parsing_data()
{
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<Pairs>("parsed");
    QTest::newRow("options without value") << QStringList{"--undo", "--redo"} << Pairs{{"undo", ""}, {"redo", ""}};
    // The result carries the name as it was registered, not as it was typed.
    QTest::newRow("missing @ added") << QStringList{"--openFile", "x.stl"} << Pairs{{"@openFile", "x.stl"}};
    QTest::newRow("extra @ removed") << QStringList{"--@undo"} << Pairs{{"undo", ""}};
    // With no default to use, the parser takes whatever token follows as the value, even one that
    // starts with dashes. @help in the next row has a default, so --undo stays an option there.
    QTest::newRow("no default: next option is the value")
        << QStringList{"--@openFile", "--undo"} << Pairs{{"@openFile", "--undo"}};
    QTest::newRow("default: next option stays an option")
        << QStringList{"--@help", "--undo"} << Pairs{{"@help", "all"}, {"undo", ""}};
    // The option is still reported, with an empty value, although nothing follows it.
    QTest::newRow("value missing at the end") << QStringList{"--@openFile"} << Pairs{{"@openFile", ""}};
    QTest::newRow("lone word ignored") << QStringList{"--undo", "word", "", "--redo"}
                                       << Pairs{{"undo", ""}, {"redo", ""}};
    QTest::newRow("unknown option skipped") << QStringList{"--nothing", "--undo"} << Pairs{{"undo", ""}};
}

void tst_CmdOptionParser::parsing()
{
    QFETCH(QStringList, tokens);
    QFETCH(Pairs, parsed);
    CmdOptionParser parser = sampleParser();
    // A leftover entry shows that parse starts from an empty result: if it only appended, "stale"
    // would turn up in the comparison.
    parser.parsedOptions = {{"stale", "x"}};
    parser.parse(tokens);
    QCOMPARE(parser.parsedOptions, parsed);
}

void tst_CmdOptionParser::messages_data()
{
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QString>("message");
    QTest::newRow("added @") << QStringList{"--openFile", "x"} << "Do you mean @ \"openFile\" ?";
    // Two spaces stand before the name because the place where the other message shows its @ is
    // empty here.
    QTest::newRow("removed @") << QStringList{"--@undo"} << "Do you mean  \"undo\" ?";
    QTest::newRow("unknown") << QStringList{"--nothing"} << "#####################Error!Unknow option: \"nothing\"";
    QTest::newRow("missing value") << QStringList{"--@openFile"}
                                   << "#####################Error!Expect parameter for option: \"@openFile\"";
    QTest::newRow("lone word") << QStringList{"word"} << "#####################Error!Expect option here: \"word\"";
}

void tst_CmdOptionParser::messages()
{
    QFETCH(QStringList, tokens);
    QFETCH(QString, message);
    CmdOptionParser parser = sampleParser();
    // The expected warning has to be announced before parse runs. Qt Test also fails the test if
    // the message never comes, so this line is the actual check.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    parser.parse(tokens);
}

void tst_CmdOptionParser::helpLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("valueName");
    QTest::addColumn<QString>("line");
    const QString name25(25, 'n');
    const QString name27(27, 'n');
    // The value and description columns are 25 characters wide: an empty value gives 25 spaces,
    // and "d" is followed by 24.
    QTest::newRow("25 characters") << name25 << "" << "        --" + name25 + "   " + QString(25, ' ') + "  d"
                                                          + QString(24, ' ');
    // "<v>" takes 3 characters and is padded with 22. This longer name is followed by five spaces
    // before the value, where the 25-character name has three.
    QTest::newRow("27 characters") << name27 << "v" << "        --" + name27 + "  " + "   <v>" + QString(22, ' ')
                                                           + "  d" + QString(24, ' ');
}

void tst_CmdOptionParser::helpLines()
{
    QFETCH(QString, name);
    QFETCH(QString, valueName);
    QFETCH(QString, line);
    QCOMPARE(CmdOptionParser::helpLine({name, "d", valueName, ""}), line);
}

void tst_CmdOptionParser::helpFilter()
{
    CmdOptionParser parser = sampleParser();
    // Adding a known name again replaces its entry in options but appends to optionOrder, so the
    // list now holds undo, redo, @openFile, @help and undo.
    parser.addOption("undo", "again", "", "");
    QStringList lines;
    for (const CmdOption& option : parser.optionOrder)
        if (option.name.toLower().contains("do"))
            lines << CmdOptionParser::helpLine(option);
    QCOMPARE(lines.size(), 3); // a name added twice is listed twice
    // The lines are wrapped in quotes because Qt's debug stream prints a QString that way.
    for (const QString& line : lines)
        QTest::ignoreMessage(QtInfoMsg, qPrintable('"' + line + '"'));
    // The filter ignores case: "DO" finds both undo entries and redo, in the order they were
    // added.
    parser.printHelp("DO");
    QCOMPARE(parser.options.value("undo").description, QString("again"));
}

QTEST_MAIN(tst_CmdOptionParser)
#include "tst_CmdOptionParser.moc"

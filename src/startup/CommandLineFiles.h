#pragma once

#include <QByteArray>
#include <QStringList>

#include <vector>

class MyFileDialog;

// The files named on the program's command line. Every argument is kept in
// the four ways its bytes may be meant (local file name, UTF-8, local 8-bit
// text, GBK), because a name may come from a shell of any of those code
// pages, each made absolute against the folder the program started in; the
// ones that name a file are opened once the window is loaded, in the order
// of the command line.
class CommandLineFiles
{
public:
    // The arguments after the program path; empty ones are skipped.
    explicit CommandLineFiles(int argc, char** argv);

    // The distinct decodings, in the order of the arguments.
    QStringList texts() const;
    // Hands the list to the file dialogs and remembers the last entry that
    // names an existing file as "lastFileName", which then is opened too.
    // The arguments that no decoding opens go along, to be told of.
    void handTo(MyFileDialog* dialogs) const;

private:
    struct Argument
    {
        QByteArray bytes;
        QStringList decodings;
    };
    std::vector<Argument> arguments_;
};

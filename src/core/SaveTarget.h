#pragma once

#include <QString>

// Where a save that writes a new file and renames it into place must put it,
// and whether it may. A symbolic link is followed to the file it names, so
// the link stays and its file gets the new content; a file its owner made
// read-only is refused, although its folder would let a rename replace it.
class SaveTarget
{
public:
    explicit SaveTarget(const QString& path);

    // The file the save replaces: the path with the links of its last part
    // followed (a link to a file not made yet gives that file).
    const QString& path() const { return path_; }
    // 0 when the save may replace path(), else the errno that tells why not.
    int problem() const;

private:
    QString path_;
    int linkError_ = 0;
};

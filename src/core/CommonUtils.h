#pragma once

#include <QString>
#include <QVector>

struct TracedContour;

// Renders the text with the default font at 100 pixels and appends the
// outlines of the glyphs (black on white, traced at grey 127).
void textToOutlines(QString text, QVector<TracedContour>& outlines);

// Deletes a directory tree. Links inside the tree are removed as links, never
// followed; only the directory itself goes, not parents that become empty.
// True when the directory is gone (or never existed).
bool removeDirRecursively(QString path);

// The part of a path before its last '/' (or, without one, its last '\').
QString dirOfPath(QString path);

// The number that follows key in a G-code or text line; fallback when the key
// is absent, 0 when nothing numeric follows it. An empty key reads from the
// start of the line.
float numberAfterKey(QString line, QString key, float fallback);

// Turns every "{...}" of text into a link to target.
QString makeLinkText(QString text, QString target);

// The message shown after a file was written, with a link to its folder.
QString writeSuccessText(QString folder);

// One process-wide byte that the loading runner clears before a load and
// tests afterwards: set when a model was loaded only in part.
char* partialLoadFlag();

#pragma once

#include <QImage>
#include <QIODevice>
#include <QSize>

// Writes the preview picture block of the project file, in the layout of the
// maker's slice files. The slice format (ZelDlp) implements it and is installed
// at start-up; until then no picture can be written and a project save fails.
class PreviewImageCoderPort
{
public:
    static PreviewImageCoderPort* instance();
    static void install(PreviewImageCoderPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(PreviewImageCoderPort* (*maker)());

    virtual ~PreviewImageCoderPort();

    // The picture in its block; an empty picture gives a block with no pixels.
    [[nodiscard]] virtual bool writeProjectPreview(const QImage& picture, QIODevice& device, bool small, bool runLength16,
                                     const QSize& size) const;
};

#pragma once

#include <QString>

// A short text floating over the designer's drawing area until it is drawn
// as outlines; its anchor is in drawing-area pixels.
struct TextTag
{
    int id = 0;
    float startX = 0.0f;
    float startY = 0.0f;
    QString text = QStringLiteral("VOLMIRAX");
    bool isSelect = false;
    bool bold = false;
    bool italic = false;
    QString fontFamily;
    int pixelSize = 0;
};

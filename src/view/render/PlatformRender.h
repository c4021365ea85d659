#pragma once

#include "view/render/RenderBase.h"

// "platform": the build plate with its grid of light lines on dark cells
// and the blue band along the printable border, translucent and fainter
// when seen from below. Sizes come from PlatformExtents; the mesh (position
// and normal per vertex) from the platform pass through setDat type 3.
// bind ignores its argument.
class PlatformRender : public RenderBase
{
    Q_OBJECT
public:
    PlatformRender();

    void init() override;
    void bind(const void* argument) override;
    void setDat(int type, const void* data, int count) override;
    void draw() override;
    void release() override;

    // Printers whose plate is mounted turned by half a turn.
    static bool isPlateTurned(const QString& machineType);

private:
    struct Locations
    {
        int projMatrix = -1;
        int mvMatrix = -1;
        int normalMatrix = -1;
        int lightPos = -1;
        int machineDepth = -1;
        int machineWidth = -1;
        int machineLeftEdge = -1;
        int machineRightEdge = -1;
        int machineTopEdge = -1;
        int machineBottomEdge = -1;
        int lightColor = -1;
        int darkColor = -1;
        int peripheryColor = -1;
        int platformTransparency = -1;
        int platformPeripheryTransparency = -1;
        int platformGridWidth = -1;
        int platformGridSpacing = -1;
    };
    Locations locations_;
};

#pragma once

// The drain-hole tool as the layers below it reach it: the setting the hole
// marker mesh depends on, and the hole it may be waiting to drill, which
// slicing ends. The drill operation (DigHoleOp) implements it and is
// installed at start-up; until then holes follow the surface normal and none
// is pending.
class HoleMarkerPort
{
public:
    static HoleMarkerPort* instance();
    static void install(HoleMarkerPort* port);
    // Or the maker of the implementation, called when the port is first used.
    static void installMaker(HoleMarkerPort* (*maker)());

    virtual ~HoleMarkerPort();

    // Direction of the hole: 0 along the surface normal, 1 along the line of
    // sight through the mouse.
    virtual int holePerspective() const { return 0; }
    // The drill waits for a click on the model.
    virtual bool isHolePending() const { return false; }
    // Stops waiting for a click to drill a hole.
    virtual void clearDigHoldAppending() {}

    // The cutter the view previews under the mouse while a hole is pending.
    struct MarkerShape
    {
        float size = 1.0f;
        float depth = 1.0f;
        int sides = 50;
        // Sides placed by the hole axis alone (the shape's own side count).
        bool freeAxis = true;
        float rotation = 0.0f;
        float farScale = 1.0f;
    };
    virtual MarkerShape markerShape() const { return MarkerShape(); }
};

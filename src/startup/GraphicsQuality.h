#pragma once

class ConfigSet;

// The multisampling of every window: the global setting "graphicsQuality"
// (1 to 4 samples), or, when that is missing or out of range, the factory
// value, which is then stored.
class GraphicsQuality
{
public:
    static int sampleCount(ConfigSet* settings);
    // Makes the sample count the default surface format's, before any window exists.
    static void applyToDefaultFormat(int samples);
};

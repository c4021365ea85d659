#pragma once

// The scene's debug line strips (DebugLineList): each segment in the colour
// its strip was given (0xRRGGBB), drawn over the models so that a line lying
// on a surface stays visible. The vertex data is rebuilt only after the list
// was marked changed. Render thread.
void paintDebugLines();

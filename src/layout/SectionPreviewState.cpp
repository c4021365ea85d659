#include "layout/SectionPreviewState.h"

SectionPreviewState* SectionPreviewState::getInstance()
{
    // Never freed: the view may fetch it until the process ends.
    static SectionPreviewState* state = new SectionPreviewState();
    return state;
}

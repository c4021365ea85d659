#pragma once

class SupportGroup;

// Working context of one model's automatic support engine.
struct AddSupportCtx
{
    int modelId = -1;
    // The model's support group the engine last worked on; not owned.
    SupportGroup* group = nullptr;
};

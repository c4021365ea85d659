#pragma once

#include "core/SupportSetPort.h"

// The scene's support groups as the support editor keeps them, one a model,
// made when first asked for: the project file reads supports into them. The
// editor itself lies in a layer far above the readers.
class FuzzSupportList : public SupportSetPort
{
public:
    ~FuzzSupportList() override;

    SupportGroup* getSupportGroup(int modelId) override;
    SupportGroup* findSupportGroup(int modelId) const override;
    void deleteSupportGroupsOf(int modelId) override;
};

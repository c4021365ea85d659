#pragma once

#include <memory>

class Model;
class ModelStruct;

// The indexed structure the repair check inspects and the repair tree's
// clicks read: the model's mesh as the automatic repair sees it (corners
// joined only where they are equal), so that the check reports what the
// repair will meet. Read as the mesh stands: the caller bakes a pending
// placement first, on the thread the model belongs to.
class ModelRepairStructure
{
public:
    static std::unique_ptr<ModelStruct> of(Model* model);
};

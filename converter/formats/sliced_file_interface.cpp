#include "formats/sliced_file_interface.h"

#include "driver/MachineLayersPara.h"
#include "formats/SliceFileHelpers.h"

sliced_file_interface::~sliced_file_interface() = default;

bool sliced_file_interface::take_layers_text_(MachineLayersPara& record, const std::string& text)
{
    if (!take_text_(record, text))
        return false;
    const std::string problem = layerCountProblem(record.count);
    return problem.empty() || refuse_(problem);
}

#include "formats/sliced_file_interface.h"

sliced_file_interface::~sliced_file_interface() = default;

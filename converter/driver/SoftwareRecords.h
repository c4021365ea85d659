#pragma once

#include "formats/generate_slicedmodel_info.h"
#include "formats/generate_softwareinfo.h"

#include <string>

// The converter's own software record, stamped into the files it writes.
generate_softwareinfo getDefaultSoftwareInfo();

std::string softinfo_to_jsonstr(const generate_softwareinfo& info);
std::string modelinfo_to_jsonstr(const generate_slicedmodel_info& info);

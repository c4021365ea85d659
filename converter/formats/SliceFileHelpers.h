#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "driver/ResinPara.h"

// Small rules shared by the slice-file readers and writers.

// A layer table no printer reaches (16 million layers); larger counts are
// refused rather than allocated.
constexpr int32_t kMaxLayerCount = 1 << 24;

// Why a file cannot have the layer count of a layer-parameters text; empty
// when it can.
std::string layerCountProblem(int64_t count);

// The text after the last '.', the whole path when it has none.
std::string fileSuffix(const std::string& path);

inline int32_t roundUpTo4(int64_t value)
{
    return static_cast<int32_t>((value + 3) / 4 * 4);
}

// The default slicing parameters of a printer (empty ones for a name the
// resin table lacks).
MachineSlicePara resinDefaultsOf(const std::string& machineName);

// A resin record with the basic property, the defaults of the named printer
// and no staged lift.
std::shared_ptr<ResinPara> freshResin(const std::string& machineName);

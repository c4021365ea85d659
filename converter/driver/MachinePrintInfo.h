#pragma once

#include "driver/JsonRecordText.h"

#include <cstdint>
#include <string>

// The print summary, passed from reader to writer as the print-information
// text. A print time of 0 asks the writer to estimate one.
struct MachinePrintInfo
{
    uint32_t print_time = 0; // seconds
    float volume = 0;        // ml
    float cost = 0;
    std::string currency;

    std::string toJsonString() const;
    JsonRecordText::Result fromJsonString(const std::string& text);

private:
    void apply_(const nlohmann::json& object);
};

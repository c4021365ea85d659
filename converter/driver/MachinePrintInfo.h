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

    // How messages about its JSON text name the text.
    static constexpr const char* textName = "print-information text";

    std::string toJsonString() const;
    [[nodiscard]] JsonRecordText::Result fromJsonString(const std::string& text);

private:
    void apply_(const nlohmann::json& object);
};

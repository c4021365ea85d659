#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// The JSON text form shared by the parameter records that pass from a reader
// to a writer: strict parsing, 4-blank indentation, keys in ascending order.
namespace JsonRecordText {

// Result code and message of a fromJsonString: (0, "success") or (-1, why).
using Result = std::pair<int32_t, std::string>;

std::string write(const nlohmann::json& object);

// Parses the text strictly and, when it is an object, hands it to apply.
// A syntax error, or a member of the wrong type raised while applying, gives
// code -1; the caller applies to a copy so that a failure changes nothing.
Result read(const std::string& text, const std::function<void(const nlohmann::json&)>& apply);

// Applies the text to a copy of the record and keeps the copy only when
// reading succeeded.
template <typename Record, typename Apply>
Result readRecord(Record& record, const std::string& text, Apply apply)
{
    Record updated = record;
    Result result = read(text, [&updated, &apply](const nlohmann::json& object) { apply(updated, object); });
    if (result.first == 0)
        record = std::move(updated);
    return result;
}

// Stores the member's value in the field when the object has that member.
template <typename T>
void take(const nlohmann::json& object, const char* key, T& field)
{
    auto found = object.find(key);
    if (found != object.end())
        field = found->get<T>();
}

// Applies the three components when the member is an array.
void takeTriple(const nlohmann::json& object, const char* key, float (&field)[3]);

} // namespace JsonRecordText

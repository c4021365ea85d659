#pragma once

#include "driver/JsonFieldError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

// The JSON text form shared by the parameter records that pass from a reader
// to a writer: strict parsing, 4-blank indentation, keys in ascending order.
namespace JsonRecordText {

// Result code and message of a fromJsonString: (0, "success") or (-1, why).
using Result = std::pair<int32_t, std::string>;

std::string write(const nlohmann::json& object);

// Parses the text strictly and, when it is an object, hands it to apply.
// A syntax error, or a member that does not fit its field raised while
// applying, gives code -1 and a message that names the member; the caller
// applies to a copy so that a failure changes nothing.
[[nodiscard]] Result read(const std::string& text, const std::function<void(const nlohmann::json&)>& apply);

// Applies the text to a copy of the record and keeps the copy only when
// reading succeeded.
template <typename Record, typename Apply>
[[nodiscard]] Result readRecord(Record& record, const std::string& text, Apply apply)
{
    Record updated = record;
    Result result = read(text, [&updated, &apply](const nlohmann::json& object) { apply(updated, object); });
    if (result.first == 0)
        record = std::move(updated);
    return result;
}

// Runs apply for the member key, so that an error raised for that member,
// or for one inside it, names it.
template <typename Apply>
void inMember(const std::string& key, Apply apply)
{
    try {
        apply();
    } catch (const JsonFieldError& error) {
        throw error.within(key);
    } catch (const nlohmann::json::exception& error) {
        throw JsonFieldError(key, error);
    }
}

// Whether the number is a whole one the integer type holds: the library
// would cut off a fraction and wrap a number out of range without a word.
template <typename T>
bool fitsInteger(const nlohmann::json& value)
{
    using Limits = std::numeric_limits<T>;
    if (value.is_number_unsigned())
        return value.get<uint64_t>() <= uint64_t(Limits::max());
    if (value.is_number_integer()) {
        const int64_t number = value.get<int64_t>();
        return number >= int64_t(Limits::min()) && (number < 0 || uint64_t(number) <= uint64_t(Limits::max()));
    }
    const double number = value.get<double>();
    return std::trunc(number) == number && number >= double(Limits::min()) && number <= double(Limits::max());
}

// Refuses a number for an integer field that the field cannot hold.
template <typename T>
void requireFit(const char* key, const nlohmann::json& value)
{
    if (!value.is_number() || fitsInteger<T>(value))
        return;
    throw JsonFieldError(key, value.dump() + " does not fit the field, a whole number from " +
                                  std::to_string(std::numeric_limits<T>::min()) + " to " +
                                  std::to_string(std::numeric_limits<T>::max()));
}

// Stores the member's value in the field when the object has that member.
template <typename T>
void take(const nlohmann::json& object, const char* key, T& field)
{
    auto found = object.find(key);
    if (found == object.end())
        return;
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>)
        requireFit<T>(key, *found);
    inMember(key, [&] { field = found->template get<T>(); });
}

// Applies the three components when the member is an array.
void takeTriple(const nlohmann::json& object, const char* key, float (&field)[3]);

} // namespace JsonRecordText

#include "driver/JsonRecordText.h"

namespace JsonRecordText {

std::string write(const nlohmann::json& object)
{
    // Text taken from a file need not be valid UTF-8; replacing bad bytes
    // keeps the conversion going instead of failing the whole record.
    return object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
}

static Result failure(const nlohmann::json::exception& error)
{
    return {-1, std::string(error.what()) + "id" + std::to_string(error.id)};
}

Result read(const std::string& text, const std::function<void(const nlohmann::json&)>& apply)
{
    try {
        nlohmann::json parsed = nlohmann::json::parse(text);
        if (parsed.is_object())
            apply(parsed);
    } catch (const JsonFieldError& error) {
        return {-1, error.what()};
    } catch (const nlohmann::json::exception& error) {
        return failure(error);
    }
    return {0, "success"};
}

void takeTriple(const nlohmann::json& object, const char* key, float (&field)[3])
{
    auto found = object.find(key);
    if (found == object.end() || !found->is_array())
        return;
    inMember(key, [&] {
        for (int i = 0; i < 3; ++i)
            field[i] = found->at(i).get<float>();
    });
}

} // namespace JsonRecordText

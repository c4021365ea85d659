#include "driver/JsonFieldError.h"

namespace {

// The library's message is "[json.exception.kind.id] description".
std::string libraryTag(const std::string& what)
{
    const size_t end = what.find("] ");
    return what.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? what.substr(0, end + 1) : "";
}

std::string libraryDescription(const std::string& what)
{
    const std::string tag = libraryTag(what);
    return tag.empty() ? what : what.substr(tag.size() + 1);
}

} // namespace

JsonFieldError::JsonFieldError(const std::string& path, const std::string& why) : JsonFieldError(path, why, "", 0) {}

JsonFieldError::JsonFieldError(const std::string& path, const nlohmann::json::exception& error)
    : JsonFieldError(path, libraryDescription(error.what()), libraryTag(error.what()), error.id)
{
}

JsonFieldError::JsonFieldError(const std::string& path, const std::string& why, const std::string& tag, int id)
    : std::runtime_error(message(path, why, tag, id)), m_path(path), m_why(why), m_tag(tag), m_id(id)
{
}

std::string JsonFieldError::message(const std::string& path, const std::string& why, const std::string& tag, int id)
{
    const std::string named = "member \"" + path + "\": " + why;
    return tag.empty() ? named : tag + " " + named + "id" + std::to_string(id);
}

JsonFieldError JsonFieldError::within(const std::string& key) const
{
    return JsonFieldError(key + "." + m_path, m_why, m_tag, m_id);
}

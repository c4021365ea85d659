#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

// A member of a record's JSON text whose value does not fit its field. The
// member is named by its path from the top of the text, "slicepara.zthick",
// so that whoever reads the message can find it in the text. An error the
// JSON library raised keeps the library's form around it: its tag in front,
// "id" and its number behind, as the library's own messages have.
class JsonFieldError : public std::runtime_error
{
public:
    JsonFieldError(const std::string& path, const std::string& why);
    JsonFieldError(const std::string& path, const nlohmann::json::exception& error);

    const std::string& path() const { return m_path; }

    // The same error as seen from the object that holds the member key.
    JsonFieldError within(const std::string& key) const;

private:
    JsonFieldError(const std::string& path, const std::string& why, const std::string& tag, int id);
    static std::string message(const std::string& path, const std::string& why, const std::string& tag, int id);

    std::string m_path;
    std::string m_why;
    std::string m_tag; // empty unless the library raised it
    int m_id = 0;
};

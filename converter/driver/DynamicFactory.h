#pragma once

#include <map>
#include <string>

class DynamicObject;

// Process-wide registry of create functions, keyed by the lower-cased,
// demangled class name. Filled during static initialisation, read-only after.
class DynamicFactory
{
public:
    using CreateFunction = DynamicObject* (*)();

    static DynamicFactory& Instance();

    // Registers under the key made from a mangled type name; false for a null
    // function or a key that is already taken (the first registration stays).
    bool Regist(const char* typeName, CreateFunction create);

    // A new object of the class registered under the name (any case), owned
    // by the caller; null for an empty or unknown name.
    DynamicObject* Create(const std::string& name) const;

    // The registered keys in ascending order.
    const std::map<std::string, CreateFunction>& registered() const { return _create_function_map; }

private:
    DynamicFactory() = default;
    DynamicFactory(const DynamicFactory&) = delete;
    DynamicFactory& operator=(const DynamicFactory&) = delete;

    static std::string demangle(const char* typeName);
    void listRegistered_() const;

    std::map<std::string, CreateFunction> _create_function_map;
};

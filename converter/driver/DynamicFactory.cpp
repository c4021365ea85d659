#include "driver/DynamicFactory.h"

#include "driver/AsciiCase.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

DynamicFactory& DynamicFactory::Instance()
{
    // Created on first use, so registrations from any translation unit's
    // static initialisation find it ready.
    static DynamicFactory factory;
    return factory;
}

std::string DynamicFactory::demangle(const char* typeName)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::string result = (status == 0 && plain) ? std::string(plain) : std::string(typeName);
    std::free(plain);
    return result;
}

bool DynamicFactory::Regist(const char* typeName, CreateFunction create)
{
    if (!create || !typeName)
        return false;
    return _create_function_map.emplace(asciiLower(demangle(typeName)), create).second;
}

DynamicObject* DynamicFactory::Create(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    auto found = _create_function_map.find(asciiLower(name));
    if (found != _create_function_map.end())
        return found->second();
    listRegistered_();
    return nullptr;
}

void DynamicFactory::listRegistered_() const
{
    for (const auto& entry : _create_function_map) {
        std::printf("_create_function_map: %s\n", entry.first.c_str());
        std::fflush(stdout);
    }
}

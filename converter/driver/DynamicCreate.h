#pragma once

#include "driver/DynamicFactory.h"
#include "driver/DynamicObject.h"

#include <typeinfo>

// Deriving a class T from DynamicCreate<T> (as its second base) makes T
// creatable by its class name through DynamicFactory. The registration runs
// once per class during static initialisation.
template <typename T>
class DynamicCreate : public DynamicObject
{
public:
    static DynamicObject* CreateObject() { return static_cast<DynamicCreate<T>*>(new T()); }

    struct Registor
    {
        Registor() { DynamicFactory::Instance().Regist(typeid(T).name(), &DynamicCreate<T>::CreateObject); }
    };

    static const Registor s_registor;

private:
    // Naming the registrar in a member type's template argument instantiates
    // it together with the class, so a class registers itself merely by
    // deriving from DynamicCreate, whether or not anything else refers to it.
    template <const Registor&>
    struct Touch
    {
    };
    using Registered = Touch<s_registor>;
};

template <typename T>
const typename DynamicCreate<T>::Registor DynamicCreate<T>::s_registor;

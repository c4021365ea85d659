# Writes the class MachineParameterProperties from MachineParameters.table,
# with the helpers of the other settings tables (cmake/SettingsTables.cmake);
# its rows carry the parsing and storing rules of the printer parameters.
#
# The QML properties must be real Q_PROPERTY lines that moc reads, so the
# header is generated as a file of its own at configure time; editing the
# table re-runs CMake. Files are replaced only when their text changes, so
# an unchanged table rebuilds nothing.

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/SettingsTables.cmake)

# C++ type of the field for a table type.
function(_mp_field_type type out)
  if(type STREQUAL "D")
    set(_t "double")
  elseif(type STREQUAL "F" OR type STREQUAL "FD")
    set(_t "float")
  elseif(type STREQUAL "I")
    set(_t "int")
  elseif(type STREQUAL "B")
    set(_t "bool")
  elseif(type STREQUAL "T")
    set(_t "QString")
  elseif(type STREQUAL "L")
    set(_t "QStringList")
  elseif(type MATCHES "^M:(.+)$")
    set(_t "${CMAKE_MATCH_1}")
  else()
    message(FATAL_ERROR "machine parameter table: unknown type ${type}")
  endif()
  set(${out} "${_t}" PARENT_SCOPE)
endfunction()

# Expression that turns the text `source`, stored under the key `key`, into
# a value of the table type.
function(_mp_parse type key source out)
  if(type STREQUAL "D")
    set(_e "MachineParameterText::readDouble(${key}, ${source})")
  elseif(type STREQUAL "F")
    set(_e "MachineParameterText::readFloat(${key}, ${source})")
  elseif(type STREQUAL "FD")
    set(_e "MachineParameterText::readDoubleAsFloat(${key}, ${source})")
  elseif(type STREQUAL "I")
    set(_e "MachineParameterText::readInt(${key}, ${source})")
  elseif(type STREQUAL "B")
    set(_e "MachineParameterText::readFlag(${key}, ${source})")
  else()
    set(_e "${source}")
  endif()
  set(${out} "${_e}" PARENT_SCOPE)
endfunction()

function(volmirax_generate_machine_parameters table out_dir)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${table} ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  file(STRINGS ${table} _lines)

  set(_props "")
  set(_fields "")
  set(_decls "")
  set(_signals "")
  set(_defs "")
  set(_reads "")
  set(_profile_keys "")

  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" _f "${_line}")
    list(LENGTH _f _count)
    if(NOT _count EQUAL 5)
      message(FATAL_ERROR "machine parameter table: bad row '${_line}'")
    endif()
    list(GET _f 0 _name)
    list(GET _f 1 _key)
    list(GET _f 2 _type)
    list(GET _f 3 _setter)
    list(GET _f 4 _scope)
    if(_key STREQUAL "-")
      set(_key "${_name}")
    endif()
    volmirax_capitalized(${_name} _cap)
    _mp_field_type(${_type} _ctype)
    set(_key_text "QStringLiteral(\"${_key}\")")
    if(_scope STREQUAL "P")
      set(_per_profile "true")
      string(APPEND _profile_keys "        QStringLiteral(\"${_key}\"),\n")
    else()
      set(_per_profile "false")
    endif()

    # Field and notify signal.
    if(_type STREQUAL "D" OR _type STREQUAL "F" OR _type STREQUAL "FD" OR _type STREQUAL "I")
      string(APPEND _fields "    ${_ctype} ${_name} = 0;\n")
    elseif(_type STREQUAL "B")
      string(APPEND _fields "    bool ${_name} = false;\n")
    elseif(_ctype STREQUAL "bool")
      string(APPEND _fields "    bool ${_name} = false;\n")
    elseif(_ctype STREQUAL "int")
      string(APPEND _fields "    int ${_name} = 0;\n")
    else()
      string(APPEND _fields "    ${_ctype} ${_name};\n")
    endif()
    string(APPEND _signals "    void ${_name}_Notify();\n")

    # Property, getter and setter.
    set(_store "MachineParameterStore::write(currProfile, ${_key_text}, value, ${_per_profile});")
    set(_changed "emit currentMachineParaChange_Notify();")
    set(_notify "emit ${_name}_Notify();")
    if(_setter STREQUAL "M")
      string(APPEND _props "    Q_PROPERTY(${_ctype} ${_name} READ get${_cap} WRITE set${_cap} NOTIFY ${_name}_Notify)\n")
      string(APPEND _decls "    ${_ctype} get${_cap}() const { return ${_name}; }\n    void set${_cap}(${_ctype} value);\n")
      string(APPEND _defs "void MachineParameterProperties::set${_cap}(${_ctype} value)\n{\n    ${_name} = value;\n    ${_notify}\n}\n\n")
    elseif(_setter STREQUAL "RO")
      string(APPEND _props "    Q_PROPERTY(QStringList ${_name} READ get${_cap} NOTIFY ${_name}_Notify)\n")
      string(APPEND _decls "    QStringList get${_cap}() const { return ${_name}; }\n")
    elseif(NOT _setter STREQUAL "S")
      string(APPEND _props "    Q_PROPERTY(QString ${_name} READ get${_cap} WRITE set${_cap} NOTIFY ${_name}_Notify)\n")
      string(APPEND _decls "    QString get${_cap}() const;\n    void set${_cap}(const QString& value);\n")
      if(_type STREQUAL "D" OR _type STREQUAL "F" OR _type STREQUAL "FD")
        set(_get "MachineParameterText::numberText(${_name})")
      elseif(_type STREQUAL "I")
        set(_get "QString::number(${_name})")
      elseif(_type STREQUAL "B")
        set(_get "MachineParameterText::flagText(${_name})")
      else()
        set(_get "${_name}")
      endif()
      if(_setter STREQUAL "N")
        set(_body "    if (MachineParameterText::assignNumber(${_name}, value))\n        ${_notify}\n    ${_store}\n    ${_changed}\n")
      elseif(_setter STREQUAL "I" OR _setter STREQUAL "IQ")
        set(_body "    ${_name} = MachineParameterText::toInt(value);\n    ${_notify}\n    ${_store}\n")
        if(_setter STREQUAL "I")
          string(APPEND _body "    ${_changed}\n")
        endif()
      elseif(_setter STREQUAL "B")
        set(_body "    ${_name} = MachineParameterText::toFlag(value);\n    ${_notify}\n    ${_store}\n    ${_changed}\n")
      elseif(_setter STREQUAL "T")
        set(_body "    ${_name} = value;\n    ${_store}\n    ${_notify}\n    ${_changed}\n")
      elseif(_setter STREQUAL "G")
        set(_body "    ${_name} = value;\n    MachineParameterStore::write(currProfile, ${_key_text}, MachineParameterText::gcodeForStore(value), ${_per_profile});\n    ${_changed}\n")
      else()
        message(FATAL_ERROR "machine parameter table: unknown setter ${_setter}")
      endif()
      string(APPEND _defs "QString MachineParameterProperties::get${_cap}() const\n{\n    return ${_get};\n}\n\n")
      string(APPEND _defs "void MachineParameterProperties::set${_cap}(const QString& value)\n{\n${_body}}\n\n")
    endif()

    # Reading from the settings.
    if(_setter STREQUAL "M")
      continue()
    endif()
    if(_scope STREQUAL "g")
      set(_read "MachineParameterStore::readGlobalFlag(${_key_text})")
    elseif(_type STREQUAL "L")
      set(_read "MachineParameterStore::readList(currProfile, ${_key_text})")
    elseif(_setter STREQUAL "G")
      set(_read "MachineParameterText::gcodeFromStored(MachineParameterStore::read(currProfile, ${_key_text}, ${_per_profile}))")
    else()
      _mp_parse(${_type} "${_key_text}" "MachineParameterStore::read(currProfile, ${_key_text}, ${_per_profile})" _read)
    endif()
    string(APPEND _reads "    ${_name} = ${_read};\n    ${_notify}\n")
  endforeach()

  set(_header "// Generated from MachineParameters.table by GenerateMachineParameters.cmake. Do not edit.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The typed parameters of the current printer and profile with their QML
// properties. Numbers, flags and texts cross to QML as text; a setter stores
// the text as received and the field holds its parsed value.
class MachineParameterProperties : public QObject
{
    Q_OBJECT
${_props}
public:
    // The settings keys kept per profile, in table order.
    static const QStringList& profileParameterKeys();

${_decls}
    // The current profile; parameter edits are stored under its keys.
    QString currProfile;

${_fields}
signals:
${_signals}    // A parameter was edited through a property.
    void currentMachineParaChange_Notify();

protected:
    MachineParameterProperties() = default;

    // Refills every field from the settings in table order and emits each
    // field's notify signal right after storing it.
    void readParameters_();
};
")

  set(_source "// Generated from MachineParameters.table by GenerateMachineParameters.cmake. Do not edit.
#include \"settings/MachineParameterProperties.h\"

#include \"settings/MachineParameterStore.h\"
#include \"settings/MachineParameterText.h\"

const QStringList& MachineParameterProperties::profileParameterKeys()
{
    static const QStringList keys{
${_profile_keys}    };
    return keys;
}

void MachineParameterProperties::readParameters_()
{
${_reads}}

${_defs}")

  volmirax_write_generated(${out_dir}/settings/MachineParameterProperties.h "${_header}")
  volmirax_write_generated(${out_dir}/settings/MachineParameterProperties.cpp "${_source}")
endfunction()

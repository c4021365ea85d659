# Classes of QML-facing settings and flags written from tables, one row per
# value, so that a new setting is one line.
#
# moc must see real Q_PROPERTY lines, so the classes are generated as files
# at configure time; editing a table re-runs CMake. A file is replaced only
# when its text changes, so an unchanged table rebuilds nothing.
#
# A table row is
#   name  type  default  key  flags
# name     the field, the QML property and, with "_Notify", its notify signal
# type     bool, int, float, double or QString
# default  the value the field starts with and, when the store has no value
#          for the key, the value read; a C++ expression without blanks,
#          "-" for false, 0 or the empty text
# key      the key of the global settings the value is stored under; "-"
#          for a value that is never stored
# flags    "-" or a comma-separated list of
#            written       stored by the setter but never read back
#            handSetter    the setter is written by hand in the derived class
#            handGetter    the getter and the field are written by hand there
#            portNotify    the notify signal is declared by a base class
#            overrideGet   the getter overrides a port's
#            overrideSet   the setter overrides a port's
#            lateDefault   the field starts as false, 0 or empty: the default
#                          is known only to the derived class and applies to
#                          reading only
# Lines starting with "#" and blank lines are skipped.

# Text with its first letter in upper case.
function(volmirax_capitalized name out)
  string(SUBSTRING "${name}" 0 1 _first)
  string(SUBSTRING "${name}" 1 -1 _rest)
  string(TOUPPER "${_first}" _first)
  set(${out} "${_first}${_rest}" PARENT_SCOPE)
endfunction()

# Writes text to path, leaving the file alone when its text is the same.
function(volmirax_write_generated path text)
  get_filename_component(_dir ${path} DIRECTORY)
  file(MAKE_DIRECTORY ${_dir})
  file(WRITE ${path}.new "${text}")
  configure_file(${path}.new ${path} COPYONLY)
  file(REMOVE ${path}.new)
endfunction()

# The rows of a table as lists of five fields, in table order, in out_rows
# (each row joined with "|").
function(_st_read_rows table out_rows)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} _lines)
  set(_rows "")
  foreach(_line IN LISTS _lines)
    if(_line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    string(REGEX MATCHALL "[^ \t]+" _f "${_line}")
    list(LENGTH _f _count)
    if(NOT _count EQUAL 5)
      message(FATAL_ERROR "${table}: a row has five fields: '${_line}'")
    endif()
    list(GET _f 1 _type)
    if(NOT _type MATCHES "^(bool|int|float|double|QString)$")
      message(FATAL_ERROR "${table}: unknown type ${_type} in '${_line}'")
    endif()
    list(JOIN _f "|" _row)
    list(APPEND _rows "${_row}")
  endforeach()
  set(${out_rows} "${_rows}" PARENT_SCOPE)
endfunction()

# The C++ initial value of a field: the default or the type's zero.
function(_st_zero type out)
  if(type STREQUAL "bool")
    set(${out} "false" PARENT_SCOPE)
  elseif(type STREQUAL "QString")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "0" PARENT_SCOPE)
  endif()
endfunction()

function(_st_argument type out)
  if(type STREQUAL "QString")
    set(${out} "const QString& value" PARENT_SCOPE)
  else()
    set(${out} "${type} value" PARENT_SCOPE)
  endif()
endfunction()

# Splits a row into _name _type _default _key _flags and _cap in the caller.
macro(_st_row row)
  string(REPLACE "|" ";" _st_f "${row}")
  list(GET _st_f 0 _name)
  list(GET _st_f 1 _type)
  list(GET _st_f 2 _default)
  list(GET _st_f 3 _key)
  list(GET _st_f 4 _flags)
  string(REPLACE "," ";" _flags "${_flags}")
  volmirax_capitalized(${_name} _cap)
  if(_default STREQUAL "-")
    _st_zero(${_type} _default)
  endif()
endmacro()

# Statement that writes `value` of the row under its key of the global
# settings, or nothing for a value that is not stored.
function(_st_store_statement type key out)
  if(key STREQUAL "-")
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  set(_k "QStringLiteral(\"${key}\")")
  if(type STREQUAL "QString")
    set(_s "ConfigSet::getInstance()->setGlobalConfParaS(${_k}, value);")
  elseif(type STREQUAL "bool")
    set(_s "ConfigSet::getInstance()->setGlobalConfParaF(${_k}, value ? 1.0f : 0.0f);")
  else()
    set(_s "ConfigSet::getInstance()->setGlobalConfParaF(${_k}, float(value));")
  endif()
  set(${out} "    ${_s}\n" PARENT_SCOPE)
endfunction()

# Expression that reads the row's key from the global settings `store`.
# Numbers and flags are kept as numbers: an integer is the stored number
# truncated towards zero, a flag is on when that number is not 0.
function(_st_read_expression type key default out)
  set(_k "QStringLiteral(\"${key}\")")
  if(type STREQUAL "QString")
    if(default STREQUAL "")
      set(_e "store->getGlobalConfParaS(${_k})")
    else()
      set(_e "store->getGlobalConfParaS(${_k}, ${default})")
    endif()
  elseif(type STREQUAL "bool")
    if(default STREQUAL "true")
      set(_number "1")
    elseif(default STREQUAL "false")
      set(_number "0")
    else()
      set(_number "(${default}) ? 1.0f : 0.0f")
    endif()
    set(_e "store->getGlobalConfParaF(${_k}, ${_number}) != 0.0f")
  elseif(type STREQUAL "int")
    set(_e "int(store->getGlobalConfParaF(${_k}, ${default}))")
  elseif(type STREQUAL "double")
    set(_e "double(store->getGlobalConfParaF(${_k}, ${default}))")
  else()
    set(_e "store->getGlobalConfParaF(${_k}, ${default})")
  endif()
  set(${out} "${_e}" PARENT_SCOPE)
endfunction()

# The declaration of a row's field with its initial value: the default, or
# the type's zero for a lateDefault row.
function(_st_field_declaration type name default flags out)
  set(_init "${default}")
  if("lateDefault" IN_LIST flags)
    _st_zero(${type} _init)
  endif()
  if(_init STREQUAL "")
    set(${out} "    ${type} ${name};\n" PARENT_SCOPE)
  else()
    set(${out} "    ${type} ${name} = ${_init};\n" PARENT_SCOPE)
  endif()
endfunction()

# Field declarations and getters of the table's rows.
function(_st_value_members rows out_getters out_fields)
  set(_getters "")
  set(_fields "")
  foreach(_row IN LISTS rows)
    _st_row("${_row}")
    if("handGetter" IN_LIST _flags)
      continue()
    endif()
    set(_override "")
    if("overrideGet" IN_LIST _flags)
      set(_override " override")
    endif()
    string(APPEND _getters "    ${_type} get${_cap}() const${_override} { return ${_name}; }\n")
    _st_field_declaration(${_type} ${_name} "${_default}" "${_flags}" _field)
    string(APPEND _fields "${_field}")
  endforeach()
  set(${out_getters} "${_getters}" PARENT_SCOPE)
  set(${out_fields} "${_fields}" PARENT_SCOPE)
endfunction()

# volmirax_generate_settings_class(
#     TABLE <file> CLASS <name> FOLDER <src folder> OUT_DIR <include root>
#     [BASE <base list>] [INCLUDES <header>...] [SOURCE_INCLUDES <header>...]
#     [COMMENT <text>]
#     [VALUES_ONLY] [VALUES_IN_BASE] [STORE_GLOBAL] [PUBLIC_FIELDS])
#
# Writes <OUT_DIR>/<FOLDER>/<CLASS>.h and .cpp (the header only for
# VALUES_ONLY) and returns their paths in <CLASS>_SOURCES.
# VALUES_ONLY     a plain class (no QObject) with the getters and fields only:
#                 for a port in a lower layer that the QML class derives from
# VALUES_IN_BASE  the getters and fields come from such a base class
# STORE_GLOBAL    setters write the global settings and readSettings_()
#                 reads every stored row back, in table order, emitting each
#                 row's notify right after its field is set
# PUBLIC_FIELDS   the fields are public (else protected)
# Every setter sets the field, stores it and emits the notify signal, also
# when the value did not change: views bound to a flag rely on that.
function(volmirax_generate_settings_class)
  cmake_parse_arguments(ARG "VALUES_ONLY;VALUES_IN_BASE;STORE_GLOBAL;PUBLIC_FIELDS"
                        "TABLE;CLASS;FOLDER;OUT_DIR;BASE;COMMENT" "INCLUDES;SOURCE_INCLUDES" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  _st_read_rows(${ARG_TABLE} _rows)
  get_filename_component(_table_name ${ARG_TABLE} NAME)
  set(_banner "// Generated from ${_table_name} by cmake/SettingsTables.cmake. Do not edit.")
  set(_class ${ARG_CLASS})
  set(_includes "")
  foreach(_inc IN LISTS ARG_INCLUDES)
    string(APPEND _includes "#include \"${_inc}\"\n")
  endforeach()
  set(_comment "")
  if(ARG_COMMENT)
    string(REPLACE "\n" "\n// " _comment "// ${ARG_COMMENT}")
    string(APPEND _comment "\n")
  endif()
  set(_access "protected")
  if(ARG_PUBLIC_FIELDS)
    set(_access "public")
  endif()
  set(_h ${ARG_OUT_DIR}/${ARG_FOLDER}/${_class}.h)
  set(_cpp ${ARG_OUT_DIR}/${ARG_FOLDER}/${_class}.cpp)

  _st_value_members("${_rows}" _getters _fields)
  if(ARG_VALUES_ONLY)
    volmirax_write_generated(${_h} "${_banner}
#pragma once

#include <QString>
${_includes}
${_comment}class ${_class}
{
public:
${_getters}
${_access}:
${_fields}};
")
    set(${_class}_SOURCES ${_h} PARENT_SCOPE)
    return()
  endif()
  if(ARG_VALUES_IN_BASE)
    set(_getters "")
    set(_fields "")
  endif()

  set(_props "")
  set(_setters "")
  set(_signals "")
  set(_defs "")
  set(_reads "")
  foreach(_row IN LISTS _rows)
    _st_row("${_row}")
    set(_write " WRITE set${_cap}")
    string(APPEND _props "    Q_PROPERTY(${_type} ${_name} READ get${_cap}${_write} NOTIFY ${_name}_Notify)\n")
    if(NOT "portNotify" IN_LIST _flags)
      string(APPEND _signals "    void ${_name}_Notify();\n")
    endif()
    if("handGetter" IN_LIST _flags)
      string(APPEND _setters "    virtual ${_type} get${_cap}() const = 0;\n")
    endif()
    _st_argument(${_type} _arg)
    if("handSetter" IN_LIST _flags)
      string(APPEND _setters "    virtual void set${_cap}(${_arg}) = 0;\n")
    else()
      set(_override "")
      if("overrideSet" IN_LIST _flags)
        set(_override " override")
      endif()
      string(APPEND _setters "    void set${_cap}(${_arg})${_override};\n")
      _st_store_statement(${_type} ${_key} _store)
      string(APPEND _defs "void ${_class}::set${_cap}(${_arg})\n{\n    ${_name} = value;\n${_store}    emit ${_name}_Notify();\n}\n\n")
    endif()
    if(ARG_STORE_GLOBAL AND NOT _key STREQUAL "-" AND NOT "written" IN_LIST _flags)
      _st_read_expression(${_type} ${_key} "${_default}" _read)
      string(APPEND _reads "    ${_name} = ${_read};\n    emit ${_name}_Notify();\n")
    endif()
  endforeach()

  set(_read_decl "")
  set(_read_def "")
  set(_store_include "")
  if(ARG_STORE_GLOBAL)
    set(_read_decl "
    // Refills every stored value from the global settings, in table order,
    // and emits each value's notify signal right after setting it.
    void readSettings_();
")
    set(_read_def "void ${_class}::readSettings_()
{
    const ConfigSet* store = ConfigSet::getInstance();
${_reads}}
")
    set(_store_include "\n#include \"settings/ConfigSet.h\"\n")
  endif()
  foreach(_inc IN LISTS ARG_SOURCE_INCLUDES)
    string(APPEND _store_include "#include \"${_inc}\"\n")
  endforeach()
  set(_field_block "")
  if(NOT _fields STREQUAL "")
    set(_field_block "\n${_access}:\n${_fields}")
  endif()

  volmirax_write_generated(${_h} "${_banner}
#pragma once

#include <QObject>
#include <QString>
${_includes}
${_comment}class ${_class} : public ${ARG_BASE}
{
    Q_OBJECT
${_props}
public:
${_getters}${_setters}
signals:
${_signals}
protected:
    ${_class}() = default;
${_read_decl}${_field_block}};
")
  volmirax_write_generated(${_cpp} "${_banner}
#include \"${ARG_FOLDER}/${_class}.h\"
${_store_include}
${_defs}${_read_def}")
  set(${_class}_SOURCES ${_h} ${_cpp} PARENT_SCOPE)
endfunction()

# volmirax_generate_support_values(TABLE <file> OUT_DIR <include root>)
#
# The support parameters' table has the same columns; its key column is "-"
# (a value is stored under its name, after its scope's prefix) and its flags
# are
#   global, preset or profile   where the value is kept: under its own name,
#                               under "<weight>_<name>" of the current weight
#                               preset, under "&@<profile>&@<name>"
#   read, readWrite             a QML property, read only or with set_<name>
#                               as its WRITE (else only the set_ method)
#   shape                       a shape name, shown in the interface language
#   handSetter                  set_<name> is written by hand in SupportPara
#   notInFile                   kept out of the automatic-support file
#   lateDefault                 as for the other tables
# Writes support/SupportParaValues.h and .cpp: the fields, their notify
# signals, getters and QML properties, the set_ methods, which hand the value
# to SupportPara's setter of its family, and the list of fields in table
# order, which SupportPara reads the settings by.
function(volmirax_generate_support_values)
  cmake_parse_arguments(ARG "" "TABLE;OUT_DIR" "" ${ARGN})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  _st_read_rows(${ARG_TABLE} _rows)
  get_filename_component(_table_name ${ARG_TABLE} NAME)
  set(_banner "// Generated from ${_table_name} by cmake/SettingsTables.cmake. Do not edit.")
  set(_class SupportParaValues)
  set(_props "")
  set(_getters "")
  set(_setters "")
  set(_signals "")
  set(_fields "")
  set(_entries "")
  set(_defs "")
  set(_index 0)
  foreach(_row IN LISTS _rows)
    _st_row("${_row}")
    set(_scope "")
    foreach(_s global preset profile)
      if(_s IN_LIST _flags)
        set(_scope ${_s})
      endif()
    endforeach()
    if(_scope STREQUAL "")
      message(FATAL_ERROR "${_table_name}: ${_name} has no scope")
    endif()
    if("read" IN_LIST _flags)
      string(APPEND _props "    Q_PROPERTY(${_type} ${_name} READ get${_cap} NOTIFY ${_name}_Notify)\n")
    elseif("readWrite" IN_LIST _flags)
      string(APPEND _props "    Q_PROPERTY(${_type} ${_name} READ get${_cap} WRITE set_${_name} NOTIFY ${_name}_Notify)\n")
    endif()
    string(APPEND _signals "    void ${_name}_Notify();\n")
    if("shape" IN_LIST _flags)
      string(APPEND _getters "    QString get${_cap}() const { return shownShape_(${_name}); }\n")
    else()
      string(APPEND _getters "    ${_type} get${_cap}() const { return ${_name}; }\n")
    endif()
    _st_field_declaration(${_type} ${_name} "${_default}" "${_flags}" _field)
    string(APPEND _fields "${_field}")

    # The field's entry in the list: one member pointer of its type.
    set(_number "nullptr")
    set(_flag "nullptr")
    set(_text "nullptr")
    set(_count "nullptr")
    set(_number_default "${_default}")
    if(_type STREQUAL "double")
      set(_number "&${_class}::${_name}")
      set(_family "setNumber_")
      set(_arg "float value")
    elseif(_type STREQUAL "bool")
      set(_flag "&${_class}::${_name}")
      set(_family "setFlag_")
      set(_arg "bool value")
      set(_number_default "0")
    elseif(_type STREQUAL "QString")
      set(_text "&${_class}::${_name}")
      set(_family "setShape_")
      set(_arg "QString shownName")
      set(_number_default "0")
    elseif(_type STREQUAL "int")
      set(_count "&${_class}::${_name}")
      set(_arg "int value")
    else()
      message(FATAL_ERROR "${_table_name}: ${_name}: support values are double, bool, int or QString")
    endif()
    set(_in_file "true")
    if("notInFile" IN_LIST _flags)
      set(_in_file "false")
    endif()
    string(APPEND _entries "        {\"${_name}\", Field::Scope::${_scope}, ${_number_default}, ${_number}, ${_flag}, ${_text}, ${_count},\n         &${_class}::${_name}_Notify, ${_in_file}},\n")
    if("handSetter" IN_LIST _flags)
      string(APPEND _setters "    Q_INVOKABLE virtual void set_${_name}(${_arg}) = 0;\n")
    else()
      string(APPEND _setters "    Q_INVOKABLE void set_${_name}(${_arg});\n")
      string(REGEX REPLACE "^.* " "" _argname "${_arg}")
      string(APPEND _defs "void ${_class}::set_${_name}(${_arg})\n{\n    ${_family}(fields()[${_index}], ${_argname});\n}\n\n")
    endif()
    math(EXPR _index "${_index} + 1")
  endforeach()

  volmirax_write_generated(${ARG_OUT_DIR}/support/${_class}.h "${_banner}
#pragma once

#include <QObject>
#include <QString>

#include <vector>

#include \"core/SupportParaPort.h\"

// The values of the support parameters, one per table row, with their QML
// properties and set_ methods; SupportPara derives from it and supplies the
// setter of each family and the shown names of the shapes.
class ${_class} : public QObject, public SupportParaPort
{
    Q_OBJECT
${_props}
public:
    // One value: its name (the settings key after its scope's prefix),
    // where it is kept, the default read when nothing is stored, its member
    // (one pointer of the four is set) and its notify signal.
    struct Field
    {
        enum class Scope { global, preset, profile };
        const char* name;
        Scope scope;
        double defaultValue;
        double ${_class}::*number;
        bool ${_class}::*flag;
        QString ${_class}::*shape;
        int ${_class}::*count;
        void (${_class}::*notify)();
        // Part of the parameter file of its scope.
        bool inFile;
    };
    // Every value in table order, the order in which they are read.
    static const std::vector<Field>& fields();

${_getters}
${_setters}
${_fields}
signals:
${_signals}
protected:
    ${_class}() = default;

    // The setters of the families: a number, a flag and a shape given by
    // its shown name.
    virtual void setNumber_(const Field& field, float value) = 0;
    virtual void setFlag_(const Field& field, bool value) = 0;
    virtual void setShape_(const Field& field, const QString& shownName) = 0;
    virtual QString shownShape_(const QString& canonical) const = 0;
};
")
  volmirax_write_generated(${ARG_OUT_DIR}/support/${_class}.cpp "${_banner}
#include \"support/${_class}.h\"

const std::vector<${_class}::Field>& ${_class}::fields()
{
    static const std::vector<Field> list{
${_entries}    };
    return list;
}

${_defs}")
  set(${_class}_SOURCES ${ARG_OUT_DIR}/support/${_class}.h ${ARG_OUT_DIR}/support/${_class}.cpp PARENT_SCOPE)
endfunction()

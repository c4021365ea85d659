# Dependencies and helpers of the main program's libraries and their tests.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

find_package(Qt5 5.15 REQUIRED COMPONENTS
  Core Gui Widgets Qml Quick QuickControls2 Network Xml Svg Concurrent OpenGL Test X11Extras DBus QuickTest)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(QuaZip-Qt5 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(GIFLIB IMPORTED_TARGET libgif)

# Every src/<folder> is one shared library, volmirax_<folder>, and the folders
# stand in layers (src/CMakeLists.txt lists them, lowest first). A library links
# the one below it, and through it everything further down, never anything
# above. Two things make a step against the order fail the build:
#  - each library publishes an include root that holds only its own folder, so
#    "upper/Header.h" is not found from below;
#  - shared libraries are linked with --no-undefined, so a call into an upper
#    layer through a header that slipped through still fails to link.
# Shared libraries also keep the test executables small: each links against
# the libraries instead of copying the whole program into itself.


# volmirax_library([LIBS <targets>...]): the library of the calling src/<folder>,
# from every .h/.cpp below it. LIBS are the outside libraries it needs itself;
# the layer below (VOLMIRAX_LAYER_BELOW, set by src/CMakeLists.txt) is linked
# publicly. The library's name is returned in VOLMIRAX_LIBRARY in the caller.
function(volmirax_library)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_target volmirax_${_folder})
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _files EXCLUDE REGEX "/main\\.cpp$")
  add_library(${_target} SHARED ${_files})

  set(_root ${CMAKE_BINARY_DIR}/layers/${_folder})
  file(MAKE_DIRECTORY ${_root})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_folder} SYMBOLIC)
  target_include_directories(${_target} PUBLIC ${_root})

  if(VOLMIRAX_LAYER_BELOW)
    target_link_libraries(${_target} PUBLIC ${VOLMIRAX_LAYER_BELOW})
  endif()
  if(ARG_LIBS)
    target_link_libraries(${_target} PUBLIC ${ARG_LIBS})
  endif()
  # Calls inside a library go straight to its own functions, as they did in
  # one static library; nothing here relies on replacing them at load time.
  target_link_options(${_target} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic-functions)
  target_precompile_headers(${_target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QVector> <QtCore/QList>
    <QtCore/QMap> <QtCore/QHash> <QtCore/QDebug>
    <vector> <memory> <algorithm> <cmath>)
  set(VOLMIRAX_LIBRARY ${_target} PARENT_SCOPE)
endfunction()

# volmirax_window_wiring(<var>): sets var to the object that installs the
# window's implementations behind the ports and the built-in formats as soon
# as the application object exists, for test and benchmark programs (the
# program itself does so in its start-up). Link volmirax_startup with it.
function(volmirax_window_wiring var)
  if(NOT TARGET volmirax_window_wiring)
    add_library(volmirax_window_wiring OBJECT ${CMAKE_SOURCE_DIR}/tests/common/WindowPorts.cpp)
    target_link_libraries(volmirax_window_wiring PRIVATE volmirax_startup)
  endif()
  set(${var} $<TARGET_OBJECTS:volmirax_window_wiring> PARENT_SCOPE)
endfunction()

# volmirax_program_under_test(<var>): sets var to the library that starts the
# whole program for the tests that drive its window: an isolated home, the
# window shown, and the clicks and keys of a user.
function(volmirax_program_under_test var)
  if(NOT TARGET volmirax_program_under_test)
    add_library(volmirax_program_under_test STATIC
      ${CMAKE_SOURCE_DIR}/tests/common/IsolatedHome.cpp
      ${CMAKE_SOURCE_DIR}/tests/common/ProgramUnderTest.cpp)
    target_link_libraries(volmirax_program_under_test PUBLIC volmirax_startup Qt5::Test)
    target_include_directories(volmirax_program_under_test PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  endif()
  set(${var} volmirax_program_under_test PARENT_SCOPE)
endfunction()

# volmirax_keep_libraries_loaded(<var>): in a sanitizer build, sets var to the
# object that keeps every shared object loaded to the end of a test program;
# empty otherwise.
function(volmirax_keep_libraries_loaded var)
  set(${var} "" PARENT_SCOPE)
  if(NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    return()
  endif()
  if(NOT TARGET volmirax_keep_libraries_loaded)
    add_library(volmirax_keep_libraries_loaded OBJECT ${CMAKE_SOURCE_DIR}/tests/common/KeepLibrariesLoaded.cpp)
  endif()
  set(${var} $<TARGET_OBJECTS:volmirax_keep_libraries_loaded> PARENT_SCOPE)
endfunction()

# volmirax_tests([WINDOW] [LINK target...]): every tst_<Subject>.cpp of the
# calling tests/<folder> becomes one Qt Test executable, registered with ctest
# as <folder>_<Subject> and labelled <folder>. The tests link volmirax_<folder>
# (and with it every layer below) unless LINK names the libraries to use
# instead: the converter and contourpack. WINDOW is for tests that drive the
# window's objects along with their folder's code: they link every layer and
# get the window's implementations installed behind the ports at start, and
# tests/common/ProgramUnderTest to drive the whole program.
function(volmirax_tests)
  cmake_parse_arguments(ARG "WINDOW" "" "LINK" ${ARGN})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT ARG_LINK)
    set(ARG_LINK volmirax_${_folder})
  endif()
  set(_window "")
  set(_harness "")
  if(ARG_WINDOW)
    list(APPEND ARG_LINK volmirax_startup)
    volmirax_window_wiring(_window)
    volmirax_program_under_test(_harness)
  endif()
  foreach(_lib ${ARG_LINK})
    if(NOT TARGET ${_lib})
      return()
    endif()
  endforeach()
  volmirax_keep_libraries_loaded(_keepLoaded)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/support/*.h)
  # The helpers shared by the folder's tests are compiled once.
  set(_helpers "")
  list(FILTER _support INCLUDE REGEX "\\.cpp$")
  if(_support)
    set(_helpers ${_folder}_test_support)
    add_library(${_helpers} STATIC ${_support})
    target_link_libraries(${_helpers} PUBLIC ${ARG_LINK} Qt5::Test)
    target_include_directories(${_helpers} PUBLIC ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${_helpers} PUBLIC
      VOLMIRAX_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      VOLMIRAX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  endif()
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _subject ${_name})
    set(_target ${_folder}_${_subject})
    add_executable(${_target} ${_src} ${_window} ${_keepLoaded})
    if(_keepLoaded)
      # The libraries look dlclose up in the program first.
      target_link_options(${_target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
    endif()
    target_link_libraries(${_target} PRIVATE ${ARG_LINK} ${_helpers} ${_harness} Qt5::Test)
    target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${_target} PRIVATE
      VOLMIRAX_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      VOLMIRAX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES LABELS ${_folder} TIMEOUT 600)
  endforeach()
endfunction()

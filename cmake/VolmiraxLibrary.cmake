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
pkg_check_modules(LIBISAL REQUIRED IMPORTED_TARGET libisal)
pkg_check_modules(GIFLIB IMPORTED_TARGET libgif)
# Qt Test hands every test source the build folder's absolute path, which
# makes two checkouts' objects differ for the compiler cache. It only serves
# QFINDTESTDATA, which the tests do not use: they are given their paths.
get_target_property(_testDefinitions Qt5::Test INTERFACE_COMPILE_DEFINITIONS)
if(_testDefinitions)
  list(FILTER _testDefinitions EXCLUDE REGEX "^QT_TESTCASE_BUILDDIR=")
  set_target_properties(Qt5::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_testDefinitions}")
endif()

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

# The source tree's root, for the files below: the fuzz project includes this
# file from a source folder of its own.
get_filename_component(VOLMIRAX_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
include(${CMAKE_CURRENT_LIST_DIR}/VolmiraxUnity.cmake)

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
  # All of them in one folder: a program's run path then names one folder
  # instead of one per layer, and the loader, which looks for every library
  # it needs (Qt's and the system's too) in each run-path folder in turn,
  # makes one failed look-up for each instead of twenty.
  set_target_properties(${_target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
  if(VOLMIRAX_UNITY_BUILD)
    volmirax_unity(${_target} ${VOLMIRAX_LIBRARY_BATCH} SOURCES ${_files})
  endif()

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
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    volmirax_library_header()
    set_target_properties(${_target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM volmirax_library_header)
  endif()
  set(VOLMIRAX_LIBRARY ${_target} PARENT_SCOPE)
endfunction()

# volmirax_precompiled_header(<target> <libraries> <headers>...): makes
# <target>, which only builds a precompiled header of <headers> for other
# targets to reuse, compiled as they are with <libraries> (a list).
function(volmirax_precompiled_header target libraries)
  add_library(${target} OBJECT ${VOLMIRAX_ROOT}/cmake/PrecompiledHeader.cpp)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${target} PRIVATE ${libraries})
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# volmirax_library_header(): the one precompiled header of every library.
# Each library's own copy took 7 s of CPU and 90 MB; the header only holds
# Qt Core, which tests for nothing the libraries define differently.
function(volmirax_library_header)
  if(NOT TARGET volmirax_library_header)
    volmirax_precompiled_header(volmirax_library_header Qt5::Core
      <QtCore/QObject> <QtCore/QString> <QtCore/QVector> <QtCore/QList>
      <QtCore/QMap> <QtCore/QHash> <QtCore/QDebug>
      <vector> <memory> <algorithm> <cmath>)
  endif()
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
      ${CMAKE_SOURCE_DIR}/tests/common/ProgramUnderTest.cpp)
    target_link_libraries(volmirax_program_under_test PUBLIC volmirax_startup Qt5::Test)
    target_include_directories(volmirax_program_under_test PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  endif()
  set(${var} volmirax_program_under_test PARENT_SCOPE)
endfunction()

# volmirax_test_runner(<var>): sets var to the objects every test program of
# a folder starts from: the registry of its test classes, the main that runs
# the one named on the command line, and the home it gives each of them.
function(volmirax_test_runner var)
  if(NOT TARGET volmirax_test_runner)
    add_library(volmirax_test_runner OBJECT
      ${CMAKE_SOURCE_DIR}/tests/common/IsolatedHome.cpp
      ${CMAKE_SOURCE_DIR}/tests/common/TestRegistry.cpp
      ${CMAKE_SOURCE_DIR}/tests/common/TestRunner.cpp)
    target_link_libraries(volmirax_test_runner PRIVATE Qt5::Test)
    target_include_directories(volmirax_test_runner PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  endif()
  set(${var} $<TARGET_OBJECTS:volmirax_test_runner> PARENT_SCOPE)
endfunction()

# The Qt modules every test program links.
set(VOLMIRAX_TEST_QT Qt5::Test Qt5::Widgets Qt5::Network)

# Test sources compiled as one: without a precompiled header (reading its
# 150 MB cost more than the batch spends on the headers it holds), a batch
# of eight took a third of the CPU of its files one by one.
set(VOLMIRAX_TEST_BATCH 8 CACHE STRING "Test sources compiled as one")

# volmirax_test_paths(<sources>...): gives the sources that use them the
# absolute paths of the fixtures (VOLMIRAX_FIXTURES) and of the source tree
# (VOLMIRAX_SOURCE_DIR). Only those sources: such a path on the command line
# makes an object differ between two checkouts, so the compiler cache could
# not share it. The sources are read when the build is configured, which
# scripts/build does every time.
function(volmirax_test_paths)
  foreach(_src ${ARGN})
    if(NOT _src MATCHES "\\.cpp$")
      continue()
    endif()
    file(READ ${_src} _text)
    set(_paths "")
    if(_text MATCHES "VOLMIRAX_FIXTURES")
      list(APPEND _paths VOLMIRAX_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures")
    endif()
    if(_text MATCHES "VOLMIRAX_SOURCE_DIR")
      list(APPEND _paths VOLMIRAX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    endif()
    if(_paths)
      set_property(SOURCE ${_src} APPEND PROPERTY COMPILE_DEFINITIONS ${_paths})
    endif()
  endforeach()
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

# volmirax_test_mocs(<target> <sources>...): the moc output of each test
# source, which it includes as "tst_<Subject>.moc". A test class needs
# nothing from the headers to be moc-ed, so moc is not sent through them:
# with the dozens of include folders of a test program, following them cost
# a second of CPU for each file.
function(volmirax_test_mocs target)
  set(_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(_mocs "")
  foreach(_src ${ARGN})
    get_filename_component(_name ${_src} NAME_WE)
    set(_moc ${_dir}/${_name}.moc)
    add_custom_command(OUTPUT ${_moc}
      COMMAND Qt5::moc --no-notes -o ${_moc} ${_src}
      DEPENDS ${_src} Qt5::moc
      COMMENT "Moc ${_name}.cpp" VERBATIM)
    list(APPEND _mocs ${_moc})
    # A build folder made before keeps the moc output of automoc, whose
    # folder comes first on the include path: it would be used, and go stale.
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/include/${_name}.moc)
  endforeach()
  set_source_files_properties(${ARGN} PROPERTIES SKIP_AUTOMOC ON)
  target_sources(${target} PRIVATE ${_mocs})
  target_include_directories(${target} PRIVATE ${_dir})
endfunction()

# volmirax_tests([WINDOW] [WINDOW_SUBJECTS subject...] [BATCH n] [LINK target...]):
# the tst_<Subject>.cpp files of the calling tests/<folder> make one Qt Test
# program, <folder>_tests; each test class is registered with ctest as
# <folder>_<Subject> (`<folder>_tests <Subject>` runs it alone) and labelled
# <folder>. One program per folder keeps the build from compiling, moc-ing
# and linking hundreds of programs. The tests link volmirax_<folder> (and
# with it every layer below) unless LINK names the libraries to use instead:
# the converter and contourpack.
# WINDOW is for tests that drive the window's objects along with their
# folder's code: they link every layer and get the window's implementations
# installed behind the ports at start, and tests/common/ProgramUnderTest to
# drive the whole program. WINDOW_SUBJECTS names the only such tests of a
# lower folder: they make a second program, <folder>_window_tests, and the
# folder's other tests link nothing above their layer, so that a lower layer
# is proven to work without the window. Support sources (support/) go to
# both programs; a folder whose support needs the window uses WINDOW.
# BATCH is how many sources are compiled as one (VOLMIRAX_TEST_BATCH unless
# given): 1 for a folder whose test sources still define helpers of the same
# name.
function(volmirax_tests)
  cmake_parse_arguments(ARG "WINDOW" "BATCH" "LINK;WINDOW_SUBJECTS" ${ARGN})
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${VOLMIRAX_TEST_BATCH})
  endif()
  if(NOT ARG_LINK)
    set(ARG_LINK volmirax_${_folder})
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  set(_windowTests "")
  foreach(_subject ${ARG_WINDOW_SUBJECTS})
    set(_src ${CMAKE_CURRENT_SOURCE_DIR}/tst_${_subject}.cpp)
    if(NOT EXISTS ${_src})
      message(FATAL_ERROR "${_folder}: WINDOW_SUBJECTS names ${_subject}, which has no tst_${_subject}.cpp")
    endif()
    list(REMOVE_ITEM _tests ${_src})
    list(APPEND _windowTests ${_src})
  endforeach()
  set(_window "")
  if(ARG_WINDOW)
    set(_window WINDOW)
  endif()
  volmirax_test_program_(${_folder}_tests "${_window}" "${_tests}" "${ARG_LINK}" ${ARG_BATCH})
  if(_windowTests)
    volmirax_test_program_(${_folder}_window_tests WINDOW "${_windowTests}" "${ARG_LINK}" ${ARG_BATCH})
  endif()
endfunction()

# volmirax_test_program_(<target> <WINDOW or ""> <tests> <libraries> <batch>):
# one test program of the calling folder from the given tst_*.cpp files and
# the folder's support sources; each test is registered with ctest, and the
# program holding it is kept for volmirax_test_options().
function(volmirax_test_program_ target window tests libraries batch)
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(_windowObjects "")
  set(_harness "")
  if(window)
    list(APPEND libraries volmirax_startup)
    volmirax_window_wiring(_windowObjects)
    volmirax_program_under_test(_harness)
  endif()
  foreach(_lib ${libraries})
    if(NOT TARGET ${_lib})
      return()
    endif()
  endforeach()
  volmirax_keep_libraries_loaded(_keepLoaded)
  volmirax_test_runner(_runner)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/support/*.h)
  add_executable(${target} ${tests} ${_support} ${_windowObjects} ${_keepLoaded} ${_runner})
  volmirax_test_mocs(${target} ${tests})
  # The registry header turns each test's main into a registration, so it
  # leads every batch.
  volmirax_unity(${target} ${batch} LEAD common/TestRegistry.h SOURCES ${tests} ${_support})
  # In a batch each test source is an included file, for which GCC warns of
  # a class that holds a type of the unnamed namespace: a hazard of headers
  # shared between sources, which a test source is not.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  if(_keepLoaded)
    # The libraries look dlclose up in the program first.
    target_link_options(${target} PRIVATE -Wl,--export-dynamic-symbol=dlclose)
  endif()
  target_link_libraries(${target} PRIVATE ${libraries} ${_harness} ${VOLMIRAX_TEST_QT})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  volmirax_test_paths(${tests} ${_support})
  # The time limits only catch a hang. A window test on a machine with every
  # core taken runs many times longer than on a quiet one (a printer row of
  # the catalogue test went past Qt's five minutes per test function), so its
  # limits leave room for that.
  set(_timeout 600)
  set(_environment "")
  if(window)
    set(_timeout 1800)
    set(_environment "QTEST_FUNCTION_TIMEOUT=1200000")
  endif()
  # Under ThreadSanitizer every memory access is checked and the program runs
  # ten to twenty times slower, so one limit fits every test there.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*thread")
    set(_timeout 5400)
    set(_environment "QTEST_FUNCTION_TIMEOUT=5400000")
  endif()
  foreach(_src ${tests})
    get_filename_component(_name ${_src} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _subject ${_name})
    # Each test program gets an X display of its own: on a shared one, the
    # windows of programs starting beside it take its window's activation.
    add_test(NAME ${_folder}_${_subject}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/common/run-on-own-display $<TARGET_FILE:${target}> ${_subject})
    set_tests_properties(${_folder}_${_subject} PROPERTIES LABELS ${_folder} TIMEOUT ${_timeout})
    if(_environment)
      set_tests_properties(${_folder}_${_subject} PROPERTIES ENVIRONMENT "${_environment}")
    endif()
    set_property(DIRECTORY PROPERTY VOLMIRAX_PROGRAM_OF_${_subject} ${target})
  endforeach()
endfunction()

# volmirax_test_options(<Subject> [DEFINITIONS def...] [LIBRARIES lib...]
#                       [DEPENDS target...]): what one test class of the
# calling folder needs beyond the others: definitions for its own source,
# libraries and built targets for the folder's program.
function(volmirax_test_options subject)
  cmake_parse_arguments(ARG "" "" "DEFINITIONS;LIBRARIES;DEPENDS" ${ARGN})
  get_property(_target DIRECTORY PROPERTY VOLMIRAX_PROGRAM_OF_${subject})
  set(_source ${CMAKE_CURRENT_SOURCE_DIR}/tst_${subject}.cpp)
  if(NOT _target OR NOT TARGET ${_target} OR NOT EXISTS ${_source})
    return()
  endif()
  if(ARG_DEFINITIONS)
    set_property(SOURCE ${_source} APPEND PROPERTY COMPILE_DEFINITIONS ${ARG_DEFINITIONS})
  endif()
  foreach(_dep ${ARG_DEPENDS})
    if(NOT TARGET ${_dep})
      return()
    endif()
    add_dependencies(${_target} ${_dep})
  endforeach()
  if(ARG_LIBRARIES)
    target_link_libraries(${_target} PRIVATE ${ARG_LIBRARIES})
  endif()
endfunction()

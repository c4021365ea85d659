# Dependencies and helpers of the main program's library and its tests.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTORCC ON)

find_package(Qt5 5.15 REQUIRED COMPONENTS
  Core Gui Widgets Qml Quick QuickControls2 Network Xml Svg Concurrent OpenGL Test X11Extras)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(QuaZip-Qt5 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
pkg_check_modules(GIFLIB IMPORTED_TARGET libgif)

# One static library holds subsystems 1-17. Every src/<folder> adds its sources
# with volmirax_sources(); object files of a static library that nothing refers
# to are dropped by the linker, so self-registering classes must be referenced
# from their subsystem's registration function.
add_library(volmirax STATIC)
target_include_directories(volmirax PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(volmirax PUBLIC
  Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Qml Qt5::Quick Qt5::QuickControls2
  Qt5::Network Qt5::Xml Qt5::Svg Qt5::Concurrent Qt5::OpenGL Qt5::X11Extras
  ZLIB::ZLIB OpenSSL::Crypto QuaZip::QuaZip PkgConfig::POLYCLIPPING)
target_precompile_headers(volmirax PRIVATE
  <QtCore/QObject> <QtCore/QString> <QtCore/QVector> <QtCore/QList>
  <QtCore/QMap> <QtCore/QHash> <QtCore/QDebug> <QtGui/QVector3D>
  <vector> <memory> <algorithm> <cmath>)

# volmirax_sources(): adds every .h/.cpp of the calling folder to the library.
function(volmirax_sources)
  file(GLOB_RECURSE _files CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  target_sources(volmirax PRIVATE ${_files})
endfunction()

# volmirax_tests([LINK target]): every tst_<Subject>.cpp of the calling
# tests/<folder> becomes one Qt Test executable, registered with ctest as
# <folder>_<Subject> and labelled <folder>. The tests link the volmirax library
# unless LINK names another (the converter's and contourpack's tests).
function(volmirax_tests)
  cmake_parse_arguments(ARG "" "LINK" "" ${ARGN})
  if(NOT ARG_LINK)
    set(ARG_LINK volmirax)
  endif()
  if(NOT TARGET ${ARG_LINK})
    return()
  endif()
  get_filename_component(_folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
  file(GLOB _support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp
                                      ${CMAKE_CURRENT_SOURCE_DIR}/support/*.h)
  foreach(_src ${_tests})
    get_filename_component(_name ${_src} NAME_WE)
    string(REGEX REPLACE "^tst_" "" _subject ${_name})
    set(_target ${_folder}_${_subject})
    add_executable(${_target} ${_src} ${_support})
    target_link_libraries(${_target} PRIVATE ${ARG_LINK} Qt5::Test)
    target_include_directories(${_target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # Every test links the library's debug info; compressed, the test
    # executables take a quarter of the disk and stay debuggable.
    target_link_options(${_target} PRIVATE -Wl,--compress-debug-sections=zlib)
    target_compile_definitions(${_target} PRIVATE
      VOLMIRAX_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      VOLMIRAX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_test(NAME ${_target} COMMAND ${_target})
    set_tests_properties(${_target} PROPERTIES LABELS ${_folder} TIMEOUT 600)
  endforeach()
endfunction()

# Helpers that give every folder its library target without each folder repeating the same lines.

# quill_host_area(NAME [LIBS ...] [EXCLUDE FILE...]): the sources of host/NAME become an object
# library that is linked into libquillhost.so. Sources are found by glob so that adding a file needs no
# edit here; the EXCLUDE files (relative to the folder) go into a host module instead.
function(quill_host_area name)
  cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(x IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_library(host_${name} OBJECT ${srcs})
  target_include_directories(host_${name} PUBLIC ${PROJECT_SOURCE_DIR}/host/include
                                          PRIVATE ${PROJECT_SOURCE_DIR}/host)
  target_compile_definitions(host_${name} PRIVATE QUILL_HOST_BUILD=1)
  if(ARG_LIBS)
    target_link_libraries(host_${name} PUBLIC ${ARG_LIBS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUILL_HOST_AREAS host_${name})
endfunction()

# quill_host_module(NAME SOURCES FILE... [LIBS ...] [DEFINITIONS ...] [INCLUDES ...]): sources of the current host
# folder built into libNAME.so beside libquillhost.so, which the host opens with dlopen when it first
# needs what the module holds, so that the libraries only the module links are not loaded at every
# start. Everything in the module is hidden but what it exports on purpose; it links against the host
# library for the rest of the host. Made once the host library exists (host/CMakeLists.txt).
function(quill_host_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DEFINITIONS;INCLUDES" ${ARGN})
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set_property(GLOBAL APPEND PROPERTY QUILL_HOST_MODULES ${name})
  set_property(GLOBAL PROPERTY QUILL_HOST_MODULE_${name}_SOURCES ${ARG_SOURCES})
  set_property(GLOBAL PROPERTY QUILL_HOST_MODULE_${name}_LIBS ${ARG_LIBS})
  set_property(GLOBAL PROPERTY QUILL_HOST_MODULE_${name}_DEFINITIONS ${ARG_DEFINITIONS})
  set_property(GLOBAL PROPERTY QUILL_HOST_MODULE_${name}_INCLUDES ${ARG_INCLUDES})
endfunction()

# Programs that run the host take its modules along when they are built.
function(quill_needs_host_modules target)
  get_property(modules GLOBAL PROPERTY QUILL_HOST_MODULES)
  foreach(m IN LISTS modules)
    add_dependencies(${target} ${m})
  endforeach()
endfunction()

# quill_plugin_subsystem(NAME [LIBS ...]): the sources of one plug-in folder become an object library
# compiled with hidden visibility; the plug-in module takes all of them. Object libraries, not static
# archives, so that self-registering factory records are never dropped by the linker.
function(quill_plugin_subsystem name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(pf_${name} OBJECT ${srcs})
  set_target_properties(pf_${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(pf_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/host/include)
  target_link_libraries(pf_${name} PUBLIC Boost::headers ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY QUILL_PLUGIN_SUBSYSTEMS pf_${name})
endfunction()

# The tests' fontconfig file: tests/support/fonts.conf with the project's own font folder named by its
# absolute path (fontconfig leaks the name of a folder given relative to its file, which the
# sanitizer reports in every test that looks a font up).
file(READ ${PROJECT_SOURCE_DIR}/tests/support/fonts.conf quill_fonts_conf)
string(REPLACE "<dir prefix=\"relative\">fonts</dir>" "<dir>${PROJECT_SOURCE_DIR}/tests/support/fonts</dir>"
       quill_fonts_conf "${quill_fonts_conf}")
set(QUILL_TEST_FONTCONFIG_FILE ${CMAKE_BINARY_DIR}/test-fonts.conf)
file(CONFIGURE OUTPUT ${QUILL_TEST_FONTCONFIG_FILE} CONTENT "${quill_fonts_conf}" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/fonts.conf)

# quill_test(NAME [TIMEOUT SECONDS] LIBS...): every *Test.cpp of the current folder becomes one test
# binary. TIMEOUT bounds each test case (tests that run scripts, whose engine has no time-out).
function(quill_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/host/include
                                             ${PROJECT_SOURCE_DIR}/host ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  quill_needs_host_modules(${name})
  target_compile_definitions(${name} PRIVATE
    QUILL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    QUILL_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    QUILL_PLUGIN_DIR="${QUILL_PLUGIN_DIR}"
    QUILL_TEST_FONTCONFIG_FILE="${QUILL_TEST_FONTCONFIG_FILE}")
  set(timeout)
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QUILL_RESOURCES=${PROJECT_SOURCE_DIR}/resources" ${timeout})
endfunction()

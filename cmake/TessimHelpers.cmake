# Collects every source file below the given folders (relative to the current source dir).
function(tessim_glob_sources out)
  set(files)
  foreach(d ${ARGN})
    file(GLOB_RECURSE f CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c)
    list(APPEND files ${f})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The tests' own code is compiled at -Og: GoogleTest's expanded assertions cost about two and a half times the
# compile time at -O2, and what the tests measure is the libraries, which keep the build type's optimisation.
set(TESSIM_TEST_CODE_OPT "-Og" CACHE STRING "Optimisation flag for the tests' own sources (empty: the build type's)")
function(tessim_test_code_options target)
  if(TESSIM_TEST_CODE_OPT AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE ${TESSIM_TEST_CODE_OPT})
  endif()
endfunction()

# One GoogleTest binary per library: every *.cpp below tests/<dir>.
# tessim_add_test_binary(NAME dir LIBS libs... LABELS labels... [EXCLUDE regexes...])
# EXCLUDE leaves out sources below dir that another library's binary tests.
function(tessim_add_test_binary name dir)
  cmake_parse_arguments(T "" "" "LIBS;LABELS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(x ${T_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${x}")
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  tessim_test_code_options(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tessim_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TESSIM_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TESSIM_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TESSIM_GOLDEN_DIR="${CMAKE_SOURCE_DIR}/tests/golden"
    TESSIM_BUNDLE_DIR="${CMAKE_BINARY_DIR}/bundle")
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  # Suites whose name starts with "GL" need a GL ES context (Mesa, headless): they carry the label gl.
  gtest_discover_tests(${name} TEST_FILTER "-GL*:Audio*:Net*" PROPERTIES LABELS "${T_LABELS}" DISCOVERY_TIMEOUT 60)
  # Suites whose name starts with "Net" use sockets (on 127.0.0.1 only): label net.
  gtest_discover_tests(${name} TEST_FILTER "Net*" PROPERTIES LABELS "net" DISCOVERY_TIMEOUT 60)
  # Suites whose name starts with "Audio" play through OpenAL on openal-soft's null back-end: label audio.
  gtest_discover_tests(${name} TEST_FILTER "Audio*" PROPERTIES LABELS "audio"
    ENVIRONMENT "ALSOFT_DRIVERS=null" DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name} TEST_FILTER "GL*-GLPlatform.Sdl*:GL*Mouse.*" PROPERTIES LABELS "gl"
    ENVIRONMENT "EGL_PLATFORM=surfaceless" DISCOVERY_TIMEOUT 60)
  # Those that open a window on the display ($DISPLAY; skipped without one) run one at a time: on a desktop
  # they share its one display, where each new window takes the focus from the others and moves them about.
  gtest_discover_tests(${name} TEST_FILTER "GLPlatform.Sdl*:GL*Mouse.*" PROPERTIES LABELS "gl"
    ENVIRONMENT "EGL_PLATFORM=surfaceless" RESOURCE_LOCK display DISCOVERY_TIMEOUT 60)
endfunction()

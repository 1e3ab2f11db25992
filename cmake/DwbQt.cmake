# Libraries of the desktop shell (Dwellbook/*), laid out like dwb_module's:
# the folder's *.cpp files (tests excluded) form the library, its testing/
# subfolder a test-support library, its *_test.cpp files one GoogleTest binary.
# Differences: AUTOMOC is on, and the tests link GoogleTest without its main,
# because a Qt test needs an application object around the run; the platform
# library's test support (dwellbook_platform_testing) brings that main.
# TEST_ARGS go to the test binary (a filter that leaves a slow suite to an
# entry of its own).
include_guard(DIRECTORY)

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Test)

function(dwb_qt_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;TEST_ARGS;EXCLUDE" ${ARGN})
  set(CMAKE_AUTOMOC ON)
  dwb_split_sources(EXCLUDE ${ARG_EXCLUDE})

  add_library(${name} STATIC ${lib_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})

  if(testing_sources)
    add_library(${name}_testing STATIC ${testing_sources})
    target_link_libraries(${name}_testing PUBLIC ${name} Qt6::Test GTest::gtest)
  endif()

  if(DWB_TESTS AND test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} dwellbook_platform_testing util_testing
                          Qt6::Test GTest::gmock GTest::gtest)
    if(testing_sources)
      target_link_libraries(${name}_tests PRIVATE ${name}_testing)
    endif()
    target_compile_definitions(${name}_tests PRIVATE DWB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1 ${ARG_TEST_ARGS})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()

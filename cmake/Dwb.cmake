# Every top-level folder is one library: its *.cpp files (tests excluded) form
# the library, its *_test.cpp files one GoogleTest binary beside it. Globbing
# keeps adding a file to a module a one-file change.

# Sorts the folder's sources (*.cpp and *.c, those under an EXCLUDE prefix
# left out) into lib_sources, test_sources (*_test.cpp) and testing_sources
# (testing/), set in the caller's scope.
function(dwb_split_sources)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  set(lib_sources)
  set(test_sources)
  set(testing_sources)
  foreach(src IN LISTS all_sources)
    set(skip FALSE)
    foreach(prefix IN LISTS ARG_EXCLUDE)
      string(FIND "${src}" "${prefix}" pos)
      if(pos EQUAL 0)
        set(skip TRUE)
      endif()
    endforeach()
    if(skip)
      continue()
    endif()
    if(src MATCHES "_test\\.cpp$")
      list(APPEND test_sources ${src})
    elseif(src MATCHES "(^|/)testing/")
      list(APPEND testing_sources ${src})
    else()
      list(APPEND lib_sources ${src})
    endif()
  endforeach()
  set(lib_sources ${lib_sources} PARENT_SCOPE)
  set(test_sources ${test_sources} PARENT_SCOPE)
  set(testing_sources ${testing_sources} PARENT_SCOPE)
endfunction()

# A test main in a test-support library stays an object of its own: the
# linker takes it from the archive only for a binary without a main, which it
# could not do once a unity source had merged it with the library's other
# files.
function(dwb_keep_test_mains_apart)
  foreach(src IN LISTS ARGN)
    if(src MATCHES "_main\\.cpp$")
      set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(dwb_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  dwb_split_sources(EXCLUDE ${ARG_EXCLUDE})

  if(NOT lib_sources)
    return()  # a module whose first files have not landed yet
  endif()
  add_library(${name} STATIC ${lib_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})

  if(testing_sources AND TARGET GTest::gtest)
    # Test-support code (fixture writers, fakes) other modules' tests may use.
    # (The browser build has no GoogleTest and no tests.)
    add_library(${name}_testing STATIC ${testing_sources})
    target_link_libraries(${name}_testing PUBLIC ${name} GTest::gtest)
    if(NOT name STREQUAL "util")
      target_link_libraries(${name}_testing PUBLIC util_testing)  # temporary folders, the samples
    endif()
    dwb_keep_test_mains_apart(${testing_sources})
  endif()

  if(DWB_TESTS AND test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} util_testing GTest::gmock GTest::gtest_main)
    if(testing_sources)
      target_link_libraries(${name}_tests PRIVATE ${name}_testing)
    endif()
    target_compile_definitions(${name}_tests PRIVATE DWB_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
endfunction()

# With the tests off (a packager's -DBUILD_TESTING=OFF, or DWB_TESTS=OFF) the
# default build makes only what is installed and what that needs: every other
# target of the tree (test-support libraries, demo and developer tools, the
# stand-alone server) leaves "all" and is built only when named. `keep` names
# the installed targets; targets below the folders in `keep_dirs` (the
# benchmarks, when they are asked for) stay too.
function(dwb_default_build_only)
  cmake_parse_arguments(ARG "" "" "KEEP;KEEP_DIRS" ${ARGN})
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    if(dir IN_LIST ARG_KEEP_DIRS)
      continue()
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(target IN_LIST ARG_KEEP OR type STREQUAL "INTERFACE_LIBRARY")
        continue()
      endif()
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endforeach()
  endwhile()
endfunction()

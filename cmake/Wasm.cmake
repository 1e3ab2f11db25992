# The browser build: util, catalog and shared compiled to WebAssembly by
# emscripten, wrapped by web/ into the core module the JavaScript shell loads.
# Abseil's time library, ICU's common library and fmt come from
# scripts/wasm-deps.sh (built once per version, cached outside the tree);
# compat/ stands in for the two headers emscripten's libc++ lacks.

execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/wasm-deps.sh
  OUTPUT_VARIABLE DWB_WASM_DEPS
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE deps_result)
if(NOT deps_result EQUAL 0 OR NOT EXISTS "${DWB_WASM_DEPS}/done")
  message(FATAL_ERROR "scripts/wasm-deps.sh failed (${deps_result})")
endif()
message(STATUS "browser build dependencies: ${DWB_WASM_DEPS}")

# The targets the modules name, over the cached builds.
add_library(fmt::fmt STATIC IMPORTED)
set_target_properties(fmt::fmt PROPERTIES
  IMPORTED_LOCATION ${DWB_WASM_DEPS}/lib/libfmt.a
  INTERFACE_INCLUDE_DIRECTORIES ${DWB_WASM_DEPS}/include)
add_library(Threads::Threads INTERFACE IMPORTED)
add_library(absl::time STATIC IMPORTED)
set_target_properties(absl::time PROPERTIES
  IMPORTED_LOCATION ${DWB_WASM_DEPS}/lib/libabsl_time.a
  INTERFACE_INCLUDE_DIRECTORIES ${DWB_WASM_DEPS}/include)
add_library(absl::time_zone INTERFACE IMPORTED)
target_link_libraries(absl::time_zone INTERFACE absl::time)
add_library(ICU::uc STATIC IMPORTED)
set_target_properties(ICU::uc PROPERTIES
  IMPORTED_LOCATION ${DWB_WASM_DEPS}/lib/libicuuc.a
  INTERFACE_INCLUDE_DIRECTORIES ${DWB_WASM_DEPS}/include
  INTERFACE_COMPILE_DEFINITIONS U_STATIC_IMPLEMENTATION)
add_library(ICU::i18n INTERFACE IMPORTED)

# Debian's emcc runs its JavaScript tools with node, which finds their
# modules (acorn) only through NODE_PATH: set for every link, whoever builds.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/compat)
# The coroutine stand-in takes the Coroutines TS names, which clang 14 warns of.
add_compile_options(-Wno-deprecated-experimental-coroutine)

add_subdirectory(util)
add_subdirectory(catalog)
add_subdirectory(shared)
add_subdirectory(web)

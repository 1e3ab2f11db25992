# DWB_NODE: the node every JavaScript test runs, the one scripts/node.sh names
# (the machine's when it is new enough for the pinned test packages, else the
# one it installs from the npm registry into the user's cache). Asked at
# configure time, and again whenever the scripts change. The tests' commands
# run it and their scripts get it in their environment, always through a
# launcher in the build tree (node/node, named so that npm's scripts find it
# on PATH too) that checks a cached node before every run
# (scripts/run-node.sh).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/scripts/node.sh ${PROJECT_SOURCE_DIR}/scripts/node-pins.sh)
execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/node.sh
  OUTPUT_VARIABLE node_found
  ERROR_VARIABLE node_messages
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE node_result)
set(DWB_NODE ${CMAKE_BINARY_DIR}/node/node)
if(node_result EQUAL 0)
  message(STATUS "node for the JavaScript tests: ${node_found}")
  file(REMOVE ${CMAKE_BINARY_DIR}/node-missing.txt)
  # (bash itself, reading the check in: each program started before the
  # node costs milliseconds, on every start of every JavaScript test)
  file(WRITE ${DWB_NODE}
       "#!/bin/bash\n# The JavaScript tests' node (cmake/Node.cmake wrote this).\n"
       "source '${PROJECT_SOURCE_DIR}/scripts/run-node.sh' '${node_found}' \"$@\"\n")
else()
  # Without one the JavaScript tests run a stand-in that fails saying why,
  # rather than being left out.
  string(STRIP "${node_messages}" node_messages)
  message(WARNING "no node for the JavaScript tests, which will fail: ${node_messages}")
  set(node_found "")
  file(WRITE ${CMAKE_BINARY_DIR}/node-missing.txt "${node_messages}\nRun scripts/install-deps.sh, then configure again.\n")
  file(WRITE ${DWB_NODE} "#!/bin/sh\ncat '${CMAKE_BINARY_DIR}/node-missing.txt' >&2\nexit 1\n")
endif()
file(CHMOD ${DWB_NODE} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                   WORLD_READ WORLD_EXECUTE)

# scripts/node.sh and the launcher against planted, damaged and shared caches.
add_test(NAME node_cache COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/node_test.sh ${node_found})

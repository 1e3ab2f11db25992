# DWB_NODE: the node every JavaScript test runs, the one scripts/node.sh names
# (the machine's when it is new enough for the pinned test packages, else the
# one it installs from the npm registry into the user's cache). Asked at
# configure time, and again whenever the script changes. The tests' commands
# run it and their scripts get it in their environment.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scripts/node.sh)
execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/node.sh
  OUTPUT_VARIABLE DWB_NODE
  ERROR_VARIABLE node_messages
  OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE node_result)
if(node_result EQUAL 0)
  message(STATUS "node for the JavaScript tests: ${DWB_NODE}")
  file(REMOVE ${CMAKE_BINARY_DIR}/node-missing ${CMAKE_BINARY_DIR}/node-missing.txt)
else()
  # Without one the JavaScript tests run a stand-in that fails saying why,
  # rather than being left out.
  string(STRIP "${node_messages}" node_messages)
  message(WARNING "no node for the JavaScript tests, which will fail: ${node_messages}")
  set(DWB_NODE ${CMAKE_BINARY_DIR}/node-missing)
  file(WRITE ${DWB_NODE}.txt "${node_messages}\nRun scripts/install-deps.sh, then configure again.\n")
  file(WRITE ${DWB_NODE} "#!/bin/sh\ncat '${DWB_NODE}.txt' >&2\nexit 1\n")
  file(CHMOD ${DWB_NODE} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
endif()

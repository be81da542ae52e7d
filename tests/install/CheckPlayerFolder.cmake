# Fails when the test run left files in the player folder of the tests' home, naming them.
#   cmake -DHOME_DIR=<the tests' HOME> -DPRODUCT=<product name> -P CheckPlayerFolder.cmake
set(folders "${HOME_DIR}/.local/share/${PRODUCT}")
set(left "")
foreach(folder ${folders})
  file(GLOB_RECURSE found LIST_DIRECTORIES false "${folder}/*")
  list(APPEND left ${found})
endforeach()
if(left)
  list(JOIN left "\n  " shown)
  message(FATAL_ERROR "tests wrote into the player folder (give them --user-dir or a temporary folder):\n  ${shown}")
endif()
message(STATUS "the player folder ${folders} stayed empty")

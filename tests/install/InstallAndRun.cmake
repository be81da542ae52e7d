# Installs the build into a throw-away prefix and runs the installed game headless from a folder that is neither
# the prefix nor the source tree.
#   cmake -DBUILD=<build dir> -DPRODUCT=<product name> -DIDENTIFIER=<app id> -P InstallAndRun.cmake
set(prefix "${BUILD}/install-test")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}" RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

foreach(file "bin/lipstick" "share/lipstick/assets/scenes/scenes.json" "share/applications/${IDENTIFIER}.desktop"
             "share/icons/hicolor/scalable/apps/${IDENTIFIER}.svg")
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()
file(READ "${prefix}/share/applications/${IDENTIFIER}.desktop" entry)
foreach(line "Name=${PRODUCT}" "Exec=lipstick" "Icon=${IDENTIFIER}")
  string(FIND "${entry}" "${line}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "the desktop entry lacks \"${line}\":\n${entry}")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} "${prefix}/share/applications/${IDENTIFIER}.desktop" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR out MATCHES "error")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
  endif()
endif()

# Another folder, so nothing is found through the working directory either.
set(elsewhere "${prefix}/elsewhere")
file(MAKE_DIRECTORY "${elsewhere}")
execute_process(COMMAND "${prefix}/bin/lipstick" --headless --frames 120 --user-dir "${prefix}/user"
                        --dump "${prefix}/state.json"
                WORKING_DIRECTORY "${elsewhere}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game exited with ${rc}:\n${out}")
endif()
if(out MATCHES "no game data found" OR NOT EXISTS "${prefix}/state.json")
  message(FATAL_ERROR "the installed game did not find its data:\n${out}")
endif()
file(READ "${prefix}/state.json" dump)
string(JSON scene ERROR_VARIABLE none GET "${dump}" scene)
if(scene STREQUAL "")
  message(FATAL_ERROR "the installed game's dump names no scene")
endif()
message(STATUS "installed into ${prefix}; the installed game ran in scene ${scene}")
file(REMOVE_RECURSE "${prefix}")

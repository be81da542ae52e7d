# Runs the layering check on the shipped tree (it must pass) and on a small tree with one fault of each kind (it must
# fail and name every fault, and nothing that is allowed).
#   cmake -DROOT=<project> -P tests/layering/CheckLayersTest.cmake
set(check "${ROOT}/cmake/CheckLayers.cmake")

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${ROOT}/src -P ${check} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the shipped tree fails the layering check:\n${out}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${ROOT}/tests/layering/bad_tree -P ${check} RESULT_VARIABLE rc
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong includes:\n${out}")
endif()
set(expected
    "platform/core/Thing.h: includes platform/ui/Widget.h, but core comes before ui"
    "platform/core/Thing.h: includes game/GameManager.h: the engine layer never includes game code"
    "platform/Stray.h: source file outside a subsystem folder"
    "platform/render: no README.md"
    "platform/extras: a folder that is not in the layer order"
    "layering: 5 problem")
foreach(text ${expected})
  string(FIND "${out}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the check did not report \"${text}\":\n${out}")
  endif()
endforeach()
foreach(allowed "Widget.h: includes" "Other.h" "BuildSettings.h")
  string(FIND "${out}" "${allowed}" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "the check reported an allowed include (${allowed}):\n${out}")
  endif()
endforeach()
message(STATUS "layering check: the shipped tree passes and all five faults of the bad tree are named")

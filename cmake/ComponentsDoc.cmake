# Writes or checks docs/components.md against `lipstick --describe`.
#   cmake -DEXE=lipstick -DOUT=file -P ComponentsDoc.cmake            writes the catalogue to OUT
#   cmake -DEXE=lipstick -DDOC=file -DCHECK=1 -P ComponentsDoc.cmake  fails when DOC differs from it
execute_process(COMMAND ${EXE} --describe OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EXE} --describe failed (${rc}): ${err}")
endif()
if(CHECK)
  file(READ ${DOC} committed)
  if(NOT committed STREQUAL text)
    message(FATAL_ERROR "${DOC} is out of date with `lipstick --describe`: run "
                        "`cmake --build --preset default --target components_doc` and commit the result")
  endif()
  message(STATUS "${DOC} matches `lipstick --describe`")
else()
  file(WRITE ${OUT} "${text}")
endif()

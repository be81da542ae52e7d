# Keeps the engine layer's folder map true: run as
#   cmake -DSRC=<project>/src -P cmake/CheckLayers.cmake
# It fails (and names each offending line) when
#   - a source file sits at the top of src/platform instead of in a subsystem folder,
#   - a subsystem folder has no README.md or is not in the order below,
#   - a platform file includes a folder that comes later in the order, or game code (anything outside platform/).
# A folder may include itself and the folders before it.
cmake_minimum_required(VERSION 3.25)

set(LAYERS core input assets scene motion audio net ui render physics ads app)
# Headers that the build generates, not part of any folder.
set(GENERATED_HEADERS BuildSettings.h)
list(JOIN LAYERS " < " ORDER_TEXT)

if(NOT SRC)
  message(FATAL_ERROR "usage: cmake -DSRC=<src folder> -P CheckLayers.cmake")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)
set(platform "${SRC}/platform")
if(NOT IS_DIRECTORY "${platform}")
  message(FATAL_ERROR "no folder ${platform}")
endif()

set(problems "")
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

file(GLOB top LIST_DIRECTORIES true RELATIVE "${platform}" "${platform}/*")
foreach(entry ${top})
  if(IS_DIRECTORY "${platform}/${entry}")
    list(FIND LAYERS "${entry}" rank)
    if(rank LESS 0)
      problem("platform/${entry}: a folder that is not in the layer order (${ORDER_TEXT})")
    elseif(NOT EXISTS "${platform}/${entry}/README.md")
      problem("platform/${entry}: no README.md")
    endif()
  elseif(entry MATCHES "\\.(h|hpp|cpp|cc|inl)$")
    problem("platform/${entry}: source file outside a subsystem folder")
  endif()
endforeach()

foreach(layer ${LAYERS})
  list(FIND LAYERS "${layer}" rank)
  file(GLOB_RECURSE files "${platform}/${layer}/*.h" "${platform}/${layer}/*.hpp" "${platform}/${layer}/*.cpp"
       "${platform}/${layer}/*.inl")
  foreach(file ${files})
    file(RELATIVE_PATH rel "${SRC}" "${file}")
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" target "${line}")
      if(target IN_LIST GENERATED_HEADERS)
        continue()
      endif()
      if(target MATCHES "^platform/([^/]+)/")
        set(to "${CMAKE_MATCH_1}")
        list(FIND LAYERS "${to}" to_rank)
        if(to_rank LESS 0)
          problem("${rel}: includes ${target}, which is in no subsystem folder")
        elseif(to_rank GREATER rank)
          problem("${rel}: includes ${target}, but ${layer} comes before ${to}")
        endif()
      elseif(target MATCHES "^platform/")
        problem("${rel}: includes ${target}, which is in no subsystem folder")
      elseif(target MATCHES "/")
        problem("${rel}: includes ${target}: the engine layer never includes game code")
      else()
        problem("${rel}: includes \"${target}\", not a path from src/ (platform/<folder>/...)")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH problems count)
if(count GREATER 0)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "layering: ${count} problem(s):\n  ${text}")
endif()
message(STATUS "layering: platform folders include only earlier folders: ${ORDER_TEXT}")

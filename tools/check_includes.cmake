# Refuses a source that includes a header of a folder its library may not depend on, so that the
# parts of the host depend on each other one way only.
#   FOLDER  the library's folder under src/
#   ALLOWED the folders under src/ it may include, its own included (comma-separated)
#   STAMP   the file touched once every source passed
cmake_minimum_required(VERSION 3.22)
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
file(GLOB_RECURSE sources ${FOLDER}/*.h ${FOLDER}/*.cpp)
set(refused "")
foreach(source ${sources})
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^/\"]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^/\"]+)/.*" "\\1" folder "${line}")
    if(NOT folder IN_LIST ALLOWED)
      string(APPEND refused "\n  ${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(refused)
  message(FATAL_ERROR "headers included the wrong way (allowed: ${ALLOWED}):${refused}")
endif()
file(WRITE ${STAMP} "")

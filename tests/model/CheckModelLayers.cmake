# Fails when a file of the model includes from a folder its target does not
# link. The rooms of app/model and what each may include:
#   sources   sources
#   document  document, sources
#   store     store, document, sources
#   undo      undo, store, document, sources
#   editor    editor, sources
# Every file belongs to a room, and nothing of the model includes the rest
# of the application. Run with -DMODEL_DIR=<app/model>.
cmake_minimum_required(VERSION 3.25)

set(allowed_sources sources)
set(allowed_document document sources)
set(allowed_store store document sources)
set(allowed_undo undo store document sources)
set(allowed_editor editor sources)
set(rooms sources document store undo editor)

if(NOT IS_DIRECTORY "${MODEL_DIR}")
  message(FATAL_ERROR "No model folder at '${MODEL_DIR}'")
endif()

set(faults "")
file(GLOB_RECURSE files RELATIVE "${MODEL_DIR}" "${MODEL_DIR}/*.h" "${MODEL_DIR}/*.cpp")
list(LENGTH files file_count)
if(file_count EQUAL 0)
  message(FATAL_ERROR "No model files below '${MODEL_DIR}'")
endif()
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" room "${file}")
  if(NOT room IN_LIST rooms OR file STREQUAL room)
    string(REPLACE ";" ", " room_names "${rooms}")
    list(APPEND faults "${file}: not in one of the folders ${room_names}")
    continue()
  endif()
  file(STRINGS "${MODEL_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"app/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
    if(included MATCHES "^app/model/([^/]+)/")
      set(target_room "${CMAKE_MATCH_1}")
      if(NOT target_room IN_LIST allowed_${room})
        list(APPEND faults "${file}: ${room} may not include ${included}")
      endif()
    else()
      list(APPEND faults "${file}: the model may not include ${included}")
    endif()
  endforeach()
endforeach()

if(faults)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "Model layering broken:\n  ${text}")
endif()
message(STATUS "${file_count} model files keep to their layers")

# Fails when a file of platform/, strokara/ or app/ includes from a room its
# own room may not use (Rooms.cmake beside this file), or lies in a folder
# that is no room. Only includes in double quotes that name a path from the
# repository's top folder count; system and Qt headers are not ours.
#
#   cmake -DROOT_DIR=<repository> -P CheckLayers.cmake
#       checks the repository.
#   cmake -DSELF_TEST_DIR=<empty folder> -P CheckLayers.cmake
#       writes a small tree with known faults into the folder and fails
#       unless the check finds exactly those.
cmake_minimum_required(VERSION 3.25)

set(layer_folders platform strokara app)
set(rooms "")

# room(<folder> [TREE] [USES <room>...]): see Rooms.cmake.
function(room folder)
  cmake_parse_arguments(ARG "TREE" "" "USES" ${ARGN})
  if(folder IN_LIST rooms)
    message(FATAL_ERROR "Room '${folder}' is listed twice")
  endif()
  set(rooms ${rooms} ${folder} PARENT_SCOPE)
  set(room_tree_${folder} ${ARG_TREE} PARENT_SCOPE)
  set(room_uses_${folder} ${ARG_USES} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Rooms.cmake)

# room_of(<folder> <out>): the room a folder belongs to: the room of that
# name, else the nearest TREE room above it; empty when none.
function(room_of folder out)
  set(at "${folder}")
  set(found "")
  while(NOT at STREQUAL "")
    if(at IN_LIST rooms)
      if(at STREQUAL folder OR room_tree_${at})
        set(found "${at}")
      endif()
      break()
    endif()
    string(FIND "${at}" "/" slash REVERSE)
    if(slash LESS 0)
      break()
    endif()
    string(SUBSTRING "${at}" 0 ${slash} at)
  endwhile()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# may_use(<room> <target room> <out>): whether files of the room may include
# from the target room.
function(may_use room target out)
  set(allowed FALSE)
  if(target STREQUAL room)
    set(allowed TRUE)
  endif()
  foreach(use ${room_uses_${room}})
    if(use MATCHES "^(.*)/\\*$")
      string(FIND "${target}/" "${CMAKE_MATCH_1}/" at)
      if(at EQUAL 0)
        set(allowed TRUE)
      endif()
    elseif(use STREQUAL target)
      set(allowed TRUE)
    endif()
  endforeach()
  set(${out} ${allowed} PARENT_SCOPE)
endfunction()

# check_layers(<root> <out faults> <out file count>)
function(check_layers root out_faults out_count)
  set(faults "")
  set(count 0)
  foreach(top ${layer_folders})
    if(NOT IS_DIRECTORY "${root}/${top}")
      continue()
    endif()
    file(GLOB_RECURSE files RELATIVE "${root}" "${root}/${top}/*.h" "${root}/${top}/*.cpp")
    foreach(file ${files})
      math(EXPR count "${count} + 1")
      get_filename_component(folder "${file}" DIRECTORY)
      room_of("${folder}" room)
      if(room STREQUAL "")
        list(APPEND faults "${file}: ${folder} is no room (add it to Rooms.cmake)")
        continue()
      endif()
      file(STRINGS "${root}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
      foreach(line ${includes})
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
        get_filename_component(included_folder "${included}" DIRECTORY)
        room_of("${included_folder}" target)
        if(target STREQUAL "")
          list(APPEND faults "${file}: includes ${included}, which is in no room")
          continue()
        endif()
        may_use("${room}" "${target}" allowed)
        if(NOT allowed)
          list(APPEND faults "${file}: ${room} may not include ${included} (${target})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(${out_faults} "${faults}" PARENT_SCOPE)
  set(${out_count} ${count} PARENT_SCOPE)
endfunction()

if(SELF_TEST_DIR)
  # A tree with one allowed include, one include against the arrows, one
  # include of a file in no room and one file in no room.
  file(REMOVE_RECURSE "${SELF_TEST_DIR}")
  file(WRITE "${SELF_TEST_DIR}/app/model/sources/Good.h" "#include \"platform/foundation/Error.h\"\n#include <QtCore/QString>\n")
  file(WRITE "${SELF_TEST_DIR}/app/model/document/Up.cpp" "  #  include \"app/model/undo/OVUndoManager.h\"\n")
  file(WRITE "${SELF_TEST_DIR}/app/sound/Stray.cpp" "#include \"Local.h\"\n")
  file(WRITE "${SELF_TEST_DIR}/app/nowhere/Lost.cpp" "#include \"platform/foundation/Error.h\"\n")
  check_layers("${SELF_TEST_DIR}" faults count)
  set(expected
    "app/model/document/Up.cpp: app/model/document may not include app/model/undo/OVUndoManager.h (app/model/undo)"
    "app/nowhere/Lost.cpp: app/nowhere is no room (add it to Rooms.cmake)"
    "app/sound/Stray.cpp: includes Local.h, which is in no room")
  list(SORT faults)
  if(NOT faults STREQUAL expected)
    string(REPLACE ";" "\n  " text "${faults}")
    message(FATAL_ERROR "The layering check found other faults than the ones planted:\n  ${text}")
  endif()
  file(REMOVE_RECURSE "${SELF_TEST_DIR}")
  message(STATUS "The layering check finds the planted faults")
  return()
endif()

if(NOT IS_DIRECTORY "${ROOT_DIR}/app")
  message(FATAL_ERROR "No repository at '${ROOT_DIR}'")
endif()
check_layers("${ROOT_DIR}" faults count)
if(count EQUAL 0)
  message(FATAL_ERROR "No files below '${ROOT_DIR}'")
endif()
if(faults)
  string(REPLACE ";" "\n  " text "${faults}")
  message(FATAL_ERROR "Layering broken:\n  ${text}")
endif()
message(STATUS "${count} files keep to their rooms")

# Fails when the Widgets-free part of Strokara reaches Qt Widgets.
#   PROBE              a program holding every object of strokara_engine
#   SOURCE_DIR         the library's source folder
#   CANVAS_VIEW_FILES  regex of the canvas view's files, the only ones that may use Widgets
# The probe must run and must not load Qt Widgets, directly or through any
# library it loads; no other file of the library may include a Widgets
# header or the canvas view's headers.

execute_process(COMMAND ${PROBE} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROBE} failed (${status}):\n${output}")
endif()

file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROBE}
  RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(library IN LISTS resolved unresolved)
  if(library MATCHES "Widgets")
    message(FATAL_ERROR "The Widgets-free engine loads ${library}")
  endif()
endforeach()

set(widgets_include "[<\"/](QtWidgets|QtOpenGLWidgets)[/>]|<Q(Widget|Application|OpenGLWidget|MainWindow|Dialog|Label|BoxLayout|Style)[A-Za-z]*>|strokara/canvas/OVDrawView")
file(GLOB_RECURSE files ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(FILTER files EXCLUDE REGEX "${CANVAS_VIEW_FILES}")
set(offenders "")
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "${widgets_include}")
      string(APPEND offenders "\n  ${file}: ${line}")
    endif()
  endforeach()
endforeach()
if(offenders)
  message(FATAL_ERROR "Files outside the canvas view include Widgets:${offenders}")
endif()
list(LENGTH files count)
message(STATUS "${count} engine files checked; the probe loads no Qt Widgets")

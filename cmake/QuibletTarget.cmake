# Shared settings for every target of the project.

# Warnings for our own code; -Werror when the build asks for it (scripts/test does).
# Every override is marked `override`: gcc checks it with -Wsuggest-override,
# clang with -Winconsistent-missing-override (on by default).
function(quiblet_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wsuggest-override>)
  endif()
  if(QUIBLET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Precompiled Qt headers, shared between targets through one donor.
set(QUIBLET_PCH_HEADERS
  <QtCore/QString>
  <QtCore/QVariant>
  <QtCore/QVariantMap>
  <QtCore/QByteArray>
  <QtCore/QObject>
  <QtCore/QDir>
  <QtCore/QFile>
  <QtGui/QImage>
  <vector>
  <memory>
  <functional>
  <string>)

function(quiblet_pch target)
  target_precompile_headers(${target} PRIVATE ${QUIBLET_PCH_HEADERS})
endfunction()

# quiblet_library(<name> <STATIC|SHARED> DIR <folder> [ONLY <regex>] [EXCLUDE <regex>] LIBS <...>)
# Every .cpp below the folder belongs to the library (only those matching
# ONLY, none matching EXCLUDE); headers are included by their path from the
# repository's top folder.
function(quiblet_library name kind)
  cmake_parse_arguments(ARG "" "DIR;ONLY;EXCLUDE" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  if(ARG_ONLY)
    list(FILTER sources INCLUDE REGEX "${ARG_ONLY}")
  endif()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} ${kind} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  quiblet_warnings(${name})
  quiblet_pch(${name})
endfunction()

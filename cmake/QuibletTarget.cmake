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

# ThreadSanitizer, when asked for, on every target alike (libraries, tests,
# precompiled-header donors), so the shared precompiled headers still match
# their users and every access of our code is seen. Its reports that lie
# inside libraries we do not build are named in tests/support/tsan.supp.
if(QUIBLET_SANITIZE_THREAD)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Precompiled headers. A precompiled header is only used with the compile
# settings it was made with: the same position-independent mode (-fPIC for
# libraries, -fPIE for executables), the same visibility and sanitizers, and
# no macro of its own that the user lacks (clang refuses one, gcc may). So
# each family of targets shares one header, made once by a donor that links
# nothing but QtCore (whose macros every target has) and sees the QtGui
# headers as system headers:
#   quiblet_pch_library  every quiblet_library (-fPIC)
#   quiblet_pch_test     every test executable that is not sanitized (-fPIE;
#                        adds GoogleTest)
# A target with other settings (the hidden-visibility canvas library, the
# sanitized copies) makes its own with quiblet_pch and lends it to its
# siblings with quiblet_shared_pch.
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

# quiblet_pch(<target> [<extra header>...]): the target makes its own.
# clang stamps a precompiled header with the time it was made unless told
# not to, which would keep ccache from reusing anything compiled with it.
function(quiblet_pch target)
  target_precompile_headers(${target} PRIVATE ${QUIBLET_PCH_HEADERS} ${ARGN})
  target_compile_options(${target} PRIVATE "$<$<CXX_COMPILER_ID:Clang>:SHELL:-Xclang -fno-pch-timestamp>")
endfunction()

# quiblet_shared_pch(<target> <donor>): the target uses the donor's.
function(quiblet_shared_pch target donor)
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${donor})
endfunction()

# quiblet_pch_donor(<name> <EXECUTABLE|OBJECT> [<extra header>...])
function(quiblet_pch_donor name kind)
  set(source ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  set(text "// Made only for the precompiled header that other targets share.\n")
  if(kind STREQUAL "EXECUTABLE")
    file(CONFIGURE OUTPUT ${source} CONTENT "${text}int main() { return 0; }\n")
    add_executable(${name} ${source})
  else()
    file(CONFIGURE OUTPUT ${source} CONTENT "${text}")
    add_library(${name} OBJECT ${source})
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE Qt6::Core)
  get_target_property(gui_includes Qt6::Gui INTERFACE_INCLUDE_DIRECTORIES)
  target_include_directories(${name} SYSTEM PRIVATE ${gui_includes})
  quiblet_warnings(${name})
  quiblet_pch(${name} ${ARGN})
endfunction()

quiblet_pch_donor(quiblet_pch_library OBJECT)

# quiblet_library(<name> <STATIC|SHARED> DIR <folder> [ONLY <regex>] [EXCLUDE <regex>]
#                 [PCH <OWN|donor>] LIBS <...>)
# Every .cpp below the folder belongs to the library (only those matching
# ONLY, none matching EXCLUDE); headers are included by their path from the
# repository's top folder. The precompiled header is quiblet_pch_library's
# unless PCH says otherwise.
function(quiblet_library name kind)
  cmake_parse_arguments(ARG "" "DIR;ONLY;EXCLUDE;PCH" "LIBS" ${ARGN})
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
  if(ARG_PCH STREQUAL "OWN")
    quiblet_pch(${name})
  elseif(ARG_PCH)
    quiblet_shared_pch(${name} ${ARG_PCH})
  else()
    quiblet_shared_pch(${name} quiblet_pch_library)
  endif()
endfunction()

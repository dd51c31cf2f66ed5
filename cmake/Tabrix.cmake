# tabrix_add_resources(<target> NAME <resource file name> FILES <text files>...)
# Compiles the resource texts into an object library <target> that registers
# its table under NAME when the program starts.
function(tabrix_add_resources target)
  cmake_parse_arguments(RES "" "NAME" "FILES" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_table.cpp)
  set(inputs)
  foreach(f ${RES_FILES})
    list(APPEND inputs ${CMAKE_CURRENT_SOURCE_DIR}/${f})
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND rescomp ${RES_NAME} ${out} ${inputs}
    DEPENDS rescomp ${inputs}
    COMMENT "Compiling resources ${RES_NAME}"
    VERBATIM)
  add_library(${target} OBJECT ${out})
  target_link_libraries(${target} PUBLIC rtools)
endfunction()

# tabrix_library(<name> SHARED|STATIC <glob patterns>...): a library of every
# source that matches; an INTERFACE library while a layer has no sources yet.
#
# Each library has an include folder of its own under the build tree, holding
# one link per source folder of its patterns, named as the code spells it
# ("core/TxCell.h", "rtools/String.h", "filters/excel/...": the path below the
# source root, without "platform/"). That folder is the library's PUBLIC (or
# INTERFACE) include directory and there is no root-wide one, so a header
# is found only by a library that links the one that owns it: an include
# across the layers fails to compile.
function(tabrix_library name type)
  file(GLOB sources CONFIGURE_DEPENDS ${ARGN})
  if(sources)
    add_library(${name} ${type} ${sources})
    set(kind PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(kind INTERFACE)
  endif()
  set(${name}_KIND ${kind} PARENT_SCOPE)
  tabrix_include_folders(${name} ${kind} ${ARGN})
endfunction()

# tabrix_include_folders(<target> PUBLIC|INTERFACE|PRIVATE <glob patterns or folders>...):
# the include folder of tabrix_library for a target made otherwise (an
# executable's library, a test-support library).
function(tabrix_include_folders name kind)
  set(inc ${CMAKE_BINARY_DIR}/include/${name})
  set(folders)
  foreach(pattern ${ARGN})
    if(IS_DIRECTORY ${pattern})
      list(APPEND folders ${pattern})
    else()
      get_filename_component(folder ${pattern} DIRECTORY)
      list(APPEND folders ${folder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES folders)
  foreach(folder ${folders})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${folder})
    string(REGEX REPLACE "^platform/" "" rel "${rel}")
    get_filename_component(parent ${inc}/${rel} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${inc}/${rel})
      file(CREATE_LINK ${folder} ${inc}/${rel} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${name} ${kind} ${inc})
endfunction()

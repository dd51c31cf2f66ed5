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
function(tabrix_library name type)
  file(GLOB sources CONFIGURE_DEPENDS ${ARGN})
  if(sources)
    add_library(${name} ${type} ${sources})
    set(${name}_KIND PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(${name}_KIND INTERFACE PARENT_SCOPE)
  endif()
endfunction()

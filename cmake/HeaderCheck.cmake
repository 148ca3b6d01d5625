# Every header stands alone: for each header of a folder, a generated source
# that includes only that header (as its users write it, "<prefix>/<name>.h"),
# compiled with the include roots, libraries and fences of the target the
# header belongs to. The object library is never linked; building it is the
# check.
#
# tarnwick_header_check(<target> <prefix> <folder>): call it once the
# target's libraries are all linked.
function(tarnwick_header_check target prefix folder)
  file(GLOB headers CONFIGURE_DEPENDS ${folder}/*.h)
  set(sources)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME_WE)
    set(source ${CMAKE_BINARY_DIR}/header_check/${target}/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${prefix}/${name}.h\"\n" @ONLY)
    list(APPEND sources ${source})
  endforeach()
  if(NOT sources)
    return()
  endif()
  set(check ${target}_headers)
  add_library(${check} OBJECT ${sources})
  get_target_property(type ${target} TYPE)
  set(libraries ${target})
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(linked ${target} LINK_LIBRARIES)
    if(linked)
      list(APPEND libraries ${linked})
    endif()
  endif()
  target_link_libraries(${check} PRIVATE ${libraries})
  target_compile_options(${check} PRIVATE ${TARNWICK_CONVERSION_WARNINGS})
  get_target_property(allowed ${target} TARNWICK_FENCE_ALLOWED)
  if(NOT allowed)
    set(allowed)
  endif()
  tarnwick_fence(${check} ${allowed})
endfunction()

# Third-party headers stand only in the targets made for them. Most of them
# sit in the compiler's own search path (/usr/include), where no include root
# keeps them out, so each fenced library gets a folder of stub headers under
# its real headers' names (build/fence/<library>), each holding nothing but an
# #error, and a target that may not use the library searches that folder ahead
# of every real one:
#
#   curl        libcurl                        net (and its tests)
#   json        nlohmann/json.hpp              base
#   gtest       GoogleTest, GoogleMock         tests
#   httplib     cpp-httplib                    the loopback server and its users
#   qtengine    Qt WebEngine, Network and      engine (and the tests of the
#               PrintSupport (below the Qt     real engine)
#               root every Qt target sees)
#
# Qt as a whole needs no stub: a target without a Qt library has no Qt
# include folder at all.

set(TARNWICK_FENCE_ROOT ${CMAKE_BINARY_DIR}/fence)
set(TARNWICK_FENCES curl json gtest httplib qtengine)

# Writes a stub into the fence folder of `fence` for each header of `dir`
# named (a file, or every file below a folder with "folder/*").
function(_tarnwick_fence_stubs fence dir)
  set(headers)
  foreach(pattern ${ARGN})
    if(pattern MATCHES "/\\*$")
      file(GLOB_RECURSE found RELATIVE ${dir} LIST_DIRECTORIES false ${dir}/${pattern})
      list(APPEND headers ${found})
    elseif(EXISTS ${dir}/${pattern})
      list(APPEND headers ${pattern})
    endif()
  endforeach()
  foreach(header ${headers})
    set(stub ${TARNWICK_FENCE_ROOT}/${fence}/${header})
    set(text "#error \"<${header}> is fenced off here: ${TARNWICK_FENCE_WHERE_${fence}}\"\n")
    if(EXISTS ${stub})
      file(READ ${stub} old)
      if(old STREQUAL text)
        continue()
      endif()
    endif()
    file(WRITE ${stub} "${text}")
  endforeach()
endfunction()

set(TARNWICK_FENCE_WHERE_curl "libcurl belongs to the net layer")
set(TARNWICK_FENCE_WHERE_json "the JSON library belongs to the base layer")
set(TARNWICK_FENCE_WHERE_gtest "GoogleTest belongs to the tests")
set(TARNWICK_FENCE_WHERE_httplib "cpp-httplib belongs to the tests' loopback server")
set(TARNWICK_FENCE_WHERE_qtengine "this Qt module belongs to the engine layer")

function(_tarnwick_fence_folders)
  get_target_property(curl_dirs CURL::libcurl INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT curl_dirs)
    set(curl_dirs /usr/include)
  endif()
  foreach(dir ${curl_dirs})
    _tarnwick_fence_stubs(curl ${dir} curl/*)
  endforeach()
  get_target_property(json_dirs nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir ${json_dirs})
    _tarnwick_fence_stubs(json ${dir} nlohmann/*)
  endforeach()
  # GoogleTest and cpp-httplib come from Debian into /usr/include.
  _tarnwick_fence_stubs(gtest /usr/include gtest/* gmock/*)
  _tarnwick_fence_stubs(httplib /usr/include httplib.h)
  # The Qt root (<QtWebEngineCore/...>) reaches every module's folder.
  get_target_property(qt_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir ${qt_dirs})
    if(EXISTS ${dir}/QtCore AND IS_DIRECTORY ${dir}/QtCore)
      _tarnwick_fence_stubs(qtengine ${dir}
        QtWebEngineCore/* QtWebEngineWidgets/* QtWebEngineQuick/* QtNetwork/* QtPrintSupport/*)
    endif()
  endforeach()
  foreach(fence ${TARNWICK_FENCES})
    file(MAKE_DIRECTORY ${TARNWICK_FENCE_ROOT}/${fence})
  endforeach()
endfunction()
_tarnwick_fence_folders()

# tarnwick_fence(<target> [<fence>...]): the target may use the libraries of
# the fences named, and no other fenced one. The stub folders are the
# target's own (PRIVATE): a library's users get fences of their own.
function(tarnwick_fence target)
  foreach(fence ${ARGN})
    if(NOT fence IN_LIST TARNWICK_FENCES)
      message(FATAL_ERROR "tarnwick_fence(${target}): no fence called ${fence}")
    endif()
  endforeach()
  set(folders)
  foreach(fence ${TARNWICK_FENCES})
    if(NOT fence IN_LIST ARGN)
      list(APPEND folders ${TARNWICK_FENCE_ROOT}/${fence})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY TARNWICK_FENCE_ALLOWED ${ARGN})
  if(folders)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      message(FATAL_ERROR "tarnwick_fence(${target}): an interface library has no sources of its own to fence")
    endif()
    target_include_directories(${target} BEFORE PRIVATE ${folders})
  endif()
endfunction()

# The floors of the program, each a library of its own that links only the
# floors below it. A floor's sources see the headers of its own folder and of
# the floors below, and nothing else: the build makes, for each floor, a folder
# of links to exactly those source folders and gives the compiler that folder
# instead of the source tree, so that an include of a floor above fails to
# build ("No such file or directory").
#
#   vantrel_floor(<target> FOLDER <folder> [BELOW <floor targets>...])
#
# <target> is a library the folder's CMakeLists made; BELOW names the floors
# it links (publicly: their headers are part of its own).
set(VANTREL_FLOOR_LINKS ${CMAKE_BINARY_DIR}/floors)

function(vantrel_floor target)
  cmake_parse_arguments(FLOOR "" "FOLDER" "BELOW" ${ARGN})
  set(folders ${FLOOR_FOLDER})
  foreach(below IN LISTS FLOOR_BELOW)
    get_property(seen GLOBAL PROPERTY VANTREL_FLOOR_FOLDERS_${below})
    if(NOT seen)
      message(FATAL_ERROR "floor ${target}: ${below} is no floor below it (floors are declared from the ground up)")
    endif()
    list(APPEND folders ${seen})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL PROPERTY VANTREL_FLOOR_FOLDERS_${target} ${folders})

  set(links ${VANTREL_FLOOR_LINKS}/${target})
  file(REMOVE_RECURSE ${links})
  file(MAKE_DIRECTORY ${links})
  foreach(folder IN LISTS folders)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${links}/${folder} SYMBOLIC)
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${links})
    target_link_libraries(${target} INTERFACE ${FLOOR_BELOW})
  else()
    target_include_directories(${target} PUBLIC ${links})
    target_link_libraries(${target} PUBLIC ${FLOOR_BELOW})
    if(VANTREL_FUZZ)
      # The fuzzer is guided by the coverage of the code under test, not only of its own target.
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endif()
endfunction()

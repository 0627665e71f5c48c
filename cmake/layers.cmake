# The layers of the code base as build targets. A layer's include root, under the build tree, holds a link
# to its own folder and nothing else, so its sources and the targets that link it see exactly its headers
# and those of the layers it links: an include of a layer it does not link fails to build.
#
#   lp_layer(TARGET FOLDER [SOURCES ...] [PUBLIC deps...] [PRIVATE deps...])
#
# FOLDER is relative to the source root ("engine/core"); its *.cpp are the target's sources unless SOURCES
# names them.
function(lp_layer target folder)
  cmake_parse_arguments(L "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  if(NOT L_SOURCES)
    file(GLOB_RECURSE L_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  endif()
  add_library(${target} STATIC ${L_SOURCES})
  lp_target_defaults(${target})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
endfunction()

# A program (test, benchmark, tool) that includes headers of a folder of programs as FOLDER/...: the folder
# gets an include root of its own, shared by every program that asks for it.
function(lp_program_includes target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/programs/${folder})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PRIVATE ${root})
endfunction()

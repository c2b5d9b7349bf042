# The layers and the one direction their includes point: host → player/editor → platform.
#
# No target sees the source root. Each layer's headers are reached through a folder of its own in
# the build tree that holds only a link to that layer (`include/platform/platform` → platform/), so
# `#include "player/player.h"` compiles only in a target that was given the player's folder. The
# player and the editor show the host their entry header alone; their internals are a separate
# interface target that only tests and benchmarks link.

# cadenzo_layer_folder(<name> <link-name> <source path>) -> sets <name> to a build-tree folder that
# holds one link, <link-name>, to <source path> (a folder or a single header).
function(cadenzo_layer_folder out_var folder_name link_path source_path)
  set(folder ${CMAKE_BINARY_DIR}/include/${folder_name})
  get_filename_component(link_parent ${folder}/${link_path} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  if(NOT EXISTS ${folder}/${link_path})
    file(CREATE_LINK ${source_path} ${folder}/${link_path} SYMBOLIC)
  endif()
  set(${out_var} ${folder} PARENT_SCOPE)
endfunction()

# A program layer (player, editor): the whole folder for itself, its tests and benchmarks; only
# `<layer>/entry.h` for the host.
function(cadenzo_program_layer layer)
  cadenzo_layer_folder(internals ${layer}-internals ${layer} ${CMAKE_SOURCE_DIR}/${layer})
  cadenzo_layer_folder(entry ${layer}-entry ${layer}/entry.h ${CMAKE_SOURCE_DIR}/${layer}/entry.h)
  target_include_directories(${layer} PRIVATE ${internals} INTERFACE ${entry})
  add_library(${layer}_internals INTERFACE)
  target_include_directories(${layer}_internals INTERFACE ${internals})
  target_link_libraries(${layer}_internals INTERFACE ${layer})
endfunction()

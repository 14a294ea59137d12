# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Two rules, checked when the project is configured so that a break fails
# there and not in a review:
# - a folder uses only the folders below it in TARVOK_LAYERS (what its
#   targets link and what its files include);
# - libraries tarvok_<folder> hold what runs without a display and link Qt
#   Core at most; tarvok_<folder>_ui paint or hold windows.
function(tarvok_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tarvok_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The layer folder a path of the source tree lies in, or "" outside them.
function(tarvok_layer_of path layers out)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${path})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  if(top IN_LIST layers)
    set(${out} ${top} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(tarvok_check_layering layers)
  tarvok_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(dir ${t} SOURCE_DIR)
    tarvok_layer_of(${dir} "${layers}" folder)
    if(folder STREQUAL "")
      continue()
    endif()
    list(FIND layers ${folder} rank)
    get_target_property(type ${t} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS links ilinks)
      if(NOT TARGET ${l})
        continue()
      endif()
      get_target_property(ldir ${l} SOURCE_DIR)
      tarvok_layer_of(${ldir} "${layers}" lfolder)
      if(NOT lfolder STREQUAL "")
        list(FIND layers ${lfolder} lrank)
        if(lrank GREATER rank)
          message(FATAL_ERROR "${t} (${folder}/) links ${l} (${lfolder}/), a layer above it")
        endif()
      endif()
      if(type MATCHES "LIBRARY$" AND NOT t MATCHES "_ui$"
         AND (l MATCHES "^Qt6::(Gui|Widgets|PrintSupport|Test)$" OR l MATCHES "^tarvok_.*_ui$"
              OR l MATCHES "[Qq][Cc]ustom[Pp]lot"))
        message(FATAL_ERROR "${t} links ${l}: only tarvok_*_ui libraries may")
      endif()
    endforeach()
  endforeach()

  foreach(folder IN LISTS layers)
    list(FIND layers ${folder} rank)
    file(GLOB_RECURSE sources ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
      ${CMAKE_SOURCE_DIR}/${folder}/*.c)
    foreach(source IN LISTS sources)
      file(STRINGS ${source} includes REGEX "^#include \"[a-z_]+/")
      foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" used "${line}")
        list(FIND layers ${used} urank)
        if(urank GREATER rank)
          file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${source})
          message(FATAL_ERROR "${rel} includes ${used}/, a layer above ${folder}/")
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers

# Libraries tarvok_<name> hold what runs without a display and link Qt Core at
# most; tarvok_<name>_ui paint (pictures, the report engine) or hold windows.
# Checked when the project is configured, so a link that breaks the rule fails
# there and not in a review.
function(tarvok_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tarvok_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tarvok_check_layering)
  tarvok_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC|SHARED|OBJECT)_LIBRARY$" OR NOT t MATCHES "^tarvok_"
       OR t MATCHES "_ui$")
      continue()
    endif()
    get_target_property(links ${t} LINK_LIBRARIES)
    get_target_property(ilinks ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS links ilinks)
      if(l MATCHES "^Qt6::(Gui|Widgets|PrintSupport|Test)$" OR l MATCHES "^tarvok_.*_ui$"
         OR l MATCHES "[Qq][Cc]ustom[Pp]lot")
        message(FATAL_ERROR "${t} links ${l}: only tarvok_*_ui libraries may")
      endif()
    endforeach()
  endforeach()
endfunction()

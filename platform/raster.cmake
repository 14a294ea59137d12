# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Tarvok developers
# Colour references, system colours and pictures with a see-through colour
# over QImage (Qt Gui).
add_library(tarvok_platform_raster_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/raster.cpp)
target_link_libraries(tarvok_platform_raster_ui PUBLIC Qt6::Gui tarvok_warnings)

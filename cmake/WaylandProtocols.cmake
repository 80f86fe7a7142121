# SPDX-License-Identifier: MIT
# The code of Wayland protocols beyond the core one, generated at build time from the
# system's own descriptions (WAYLAND_PROTOCOLS_DIR) by wayland-scanner: for `side` client or
# server, into `folder`; the headers and code made are appended to the list `out`.
function(spots_wayland_protocols out side folder)
  set(made)
  foreach(protocol IN LISTS ARGN)
    get_filename_component(name ${protocol} NAME_WE)
    set(xml ${WAYLAND_PROTOCOLS_DIR}/${protocol})
    set(header ${folder}/${name}-${side}-protocol.h)
    set(code ${folder}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header} ${code}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND ${WAYLAND_SCANNER} ${side}-header ${xml} ${header}
                       COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
                       DEPENDS ${xml} COMMENT "Generating the ${name} protocol's ${side} side")
    list(APPEND made ${header} ${code})
  endforeach()
  set(${out} ${${out}} ${made} PARENT_SCOPE)
endfunction()

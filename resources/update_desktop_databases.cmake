# Run by `cmake --install`: the desktop's MIME and desktop-entry databases of
# the prefix are brought up to date when their tools are there, and an icon
# cache that the prefix already has, which would otherwise hide the new icons.
# Under DESTDIR the files land in a staging tree; the package's own triggers
# do this.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(data "${CMAKE_INSTALL_PREFIX}/${VESK_INSTALL_DATADIR}")
# Each a command line, its words joined by "|".
set(updates "update-mime-database|${data}/mime" "update-desktop-database|${data}/applications")
if(EXISTS "${data}/icons/hicolor/icon-theme.cache")
  list(APPEND updates "gtk-update-icon-cache|-q|${data}/icons/hicolor")
endif()
foreach(line IN LISTS updates)
  string(REPLACE "|" ";" update "${line}")
  list(POP_FRONT update tool)
  unset(found)
  find_program(found ${tool} NO_CACHE)
  if(NOT found)
    continue()
  endif()
  list(GET update -1 folder)
  message(STATUS "Updating: ${folder}")
  execute_process(COMMAND ${found} ${update} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "${tool} ${folder} ended with ${status}")
  endif()
endforeach()

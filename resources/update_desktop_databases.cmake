# Run by `cmake --install`: the desktop's MIME and desktop-entry databases of
# the prefix are brought up to date when their tools are there, and an icon
# cache that the prefix already has, which would otherwise hide the new icons.
# Under DESTDIR the files land in a staging tree; the package's own triggers
# do this.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
if(IS_ABSOLUTE "${VESK_INSTALL_DATADIR}")
  set(data "${VESK_INSTALL_DATADIR}")
else()
  set(data "${CMAKE_INSTALL_PREFIX}/${VESK_INSTALL_DATADIR}")
endif()

# The folder is one quoted argument whatever it holds (";" included), so a
# prefix can never add words to the command.
function(vesk_update_folder tool option folder)
  find_program(found ${tool} NO_CACHE)
  if(NOT found)
    return()
  endif()
  message(STATUS "Updating: ${folder}")
  if(option)
    execute_process(COMMAND "${found}" "${option}" "${folder}" RESULT_VARIABLE status)
  else()
    execute_process(COMMAND "${found}" "${folder}" RESULT_VARIABLE status)
  endif()
  if(NOT status EQUAL 0)
    message(WARNING "${tool} ${folder} ended with ${status}")
  endif()
endfunction()

vesk_update_folder(update-mime-database "" "${data}/mime")
vesk_update_folder(update-desktop-database "" "${data}/applications")
if(EXISTS "${data}/icons/hicolor/icon-theme.cache")
  vesk_update_folder(gtk-update-icon-cache -q "${data}/icons/hicolor")
endif()

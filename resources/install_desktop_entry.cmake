# Run by `cmake --install`: writes the desktop entry from its template with
# the installed program's full path in its Exec line, so that a file manager
# starts the program wherever the prefix is, its bin folder on PATH or not.
# The path is where the program is once installed: DESTDIR only stages the
# files, so the entry is written under it but names the final prefix.
# Set by the install code before: VESK_DESKTOP_TEMPLATE, VESK_INSTALL_BINDIR,
# VESK_INSTALL_DATADIR.

# A prefix given as a relative path is taken from the folder the install runs in.
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
function(vesk_full_path folder out)
  if(IS_ABSOLUTE "${folder}")
    set(${out} "${folder}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${folder}" PARENT_SCOPE)
  endif()
endfunction()
vesk_full_path("${VESK_INSTALL_BINDIR}" bin)
vesk_full_path("${VESK_INSTALL_DATADIR}" data)

# The Exec key's quoting: a path holding a reserved character is put in
# double quotes, inside which ", `, $ and \ take a backslash. Then the
# escapes of every string value of an entry (\\, \n, \t, \r), and %% for a
# literal % (a field code otherwise).
set(VESK_EXEC "${bin}/vesk")
if(VESK_EXEC MATCHES [=[[ 	
"'\><~|&;$*?#()`]]=])
  string(REGEX REPLACE [=[(["`$\])]=] [=[\\\1]=] VESK_EXEC "${VESK_EXEC}")
  set(VESK_EXEC "\"${VESK_EXEC}\"")
endif()
string(REPLACE "\\" "\\\\" VESK_EXEC "${VESK_EXEC}")
string(REPLACE "\n" "\\n" VESK_EXEC "${VESK_EXEC}")
string(REPLACE "\t" "\\t" VESK_EXEC "${VESK_EXEC}")
string(REPLACE "\r" "\\r" VESK_EXEC "${VESK_EXEC}")
string(REPLACE "%" "%%" VESK_EXEC "${VESK_EXEC}")

file(READ "${VESK_DESKTOP_TEMPLATE}" template)
string(CONFIGURE "${template}" entry @ONLY)
set(file "$ENV{DESTDIR}${data}/applications/vesk.desktop")
message(STATUS "Installing: ${file}")
file(WRITE "${file}" "${entry}")
file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${file}")

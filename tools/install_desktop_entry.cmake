# Installs the menu entry with the installed program's full path as its Exec: the folder the
# program goes to (~/.local/bin, say) need not be on the session's PATH until the next login.
# Run at install time (install(CODE)), where CMAKE_INSTALL_PREFIX is the prefix the install was
# given; ENTRY is the entry to install, SCRATCH a folder of the build, BINDIR and DATADIR the
# install folders as GNUInstallDirs names them (relative to the prefix, or absolute).
foreach(folder BINDIR DATADIR)
  if(IS_ABSOLUTE "${${folder}}")
    set(${folder}_PATH "${${folder}}")
  else()
    set(${folder}_PATH "${CMAKE_INSTALL_PREFIX}/${${folder}}")
  endif()
endforeach()
set(program "${BINDIR_PATH}/quillory")

# The rule the release installer follows too (tools/installer.sh.in): written as it stands when
# every character is plain; otherwise as one argument in double quotes, where the launcher takes
# `"`, `` ` ``, `$` and `\` after a backslash, in a value whose own escaping doubles every
# backslash. A path with a control character or a percent sign (a field code to launchers that
# look the program up first) keeps the plain name.
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
if(program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(exec "${program}")
elseif(program MATCHES "[${first_control}-${last_control}${delete}%]")
  message(WARNING "The menu entry starts plain `quillory`: ${program} cannot stand in an Exec line.")
  set(exec "quillory")
else()
  string(REPLACE "\\" "\\\\\\\\" exec "${program}")
  string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()

file(READ "${ENTRY}" source)
string(REPLACE "\nExec=quillory\n" "\nExec=${exec}\n" text "${source}")
if(text STREQUAL source)
  message(FATAL_ERROR "${ENTRY} has no line Exec=quillory to give the program's path")
endif()
get_filename_component(name "${ENTRY}" NAME)
file(WRITE "${SCRATCH}/${name}" "${text}")
file(INSTALL DESTINATION "${DATADIR_PATH}/applications" TYPE FILE FILES "${SCRATCH}/${name}")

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

# The rule the login entry and the release installer follow too (tests/exec_cases.tsv holds its
# cases): the path is one argument in double quotes, where the launcher takes `"`, `` ` ``, `$`
# and `\` after a backslash and `%` doubled, in a value whose own escaping doubles every backslash. Launchers look the first word up as a
# program before they trust the entry, before "%%" becomes "%": a path with `%` is started
# through /bin/sh. A path with a control character, or bytes that are not UTF-8, cannot stand in
# an entry: the menu entry keeps the plain name.
string(ASCII 1 first_control)
string(ASCII 31 last_control)
string(ASCII 127 delete)
foreach(code 127 128 143 144 159 160 191 194 223 224 225 236 237 238 239 240 241 243 244)
  string(ASCII ${code} byte_${code})
endforeach()
set(follower "[${byte_128}-${byte_191}]")
set(utf8 "^([${first_control}-${byte_127}]|[${byte_194}-${byte_223}]${follower}")
string(APPEND utf8 "|${byte_224}[${byte_160}-${byte_191}]${follower}")
string(APPEND utf8 "|[${byte_225}-${byte_236}${byte_238}${byte_239}]${follower}${follower}")
string(APPEND utf8 "|${byte_237}[${byte_128}-${byte_159}]${follower}")
string(APPEND utf8 "|${byte_240}[${byte_144}-${byte_191}]${follower}${follower}")
string(APPEND utf8 "|[${byte_241}-${byte_243}]${follower}${follower}${follower}")
string(APPEND utf8 "|${byte_244}[${byte_128}-${byte_143}]${follower}${follower})*$")
if(program MATCHES "[${first_control}-${last_control}${delete}]" OR NOT program MATCHES "${utf8}")
  message(WARNING "The menu entry starts plain `quillory`: ${program} cannot stand in an Exec line.")
  set(exec "quillory")
else()
  string(REPLACE "\\" "\\\\\\\\" exec "${program}")
  string(REGEX REPLACE "([\"`$])" "\\\\\\\\\\1" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(exec "\"${exec}\"")
  if(program MATCHES "%")
    set(shell [[/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\""]])
    set(exec "${shell} ${exec}")
  endif()
endif()

file(READ "${ENTRY}" source)
string(FIND "${source}" "\nExec=quillory\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${ENTRY} has no line Exec=quillory to give the program's path")
endif()
string(REPLACE "\nExec=quillory\n" "\nExec=${exec}\n" text "${source}")
get_filename_component(name "${ENTRY}" NAME)
file(WRITE "${SCRATCH}/${name}" "${text}")
file(INSTALL DESTINATION "${DATADIR_PATH}/applications" TYPE FILE FILES "${SCRATCH}/${name}")

cmake_minimum_required(VERSION 3.25)
# Installs the build tree BUILD into a fresh temporary prefix and checks what
# arrived: both programs, a desktop entry that desktop-file-validate accepts,
# the icon at every hicolor size (a PNG of that size), both man pages, and
# that the installed vesiq-batch runs.
#   cmake -DBUILD=<build dir> -DSIZES="16;32;..." -P check_install.cmake

set(prefix ${BUILD}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}): ${err}")
endif()

foreach(f bin/vesiq bin/vesiq-batch share/applications/vesiq.desktop share/man/man1/vesiq.1
          share/man/man1/vesiq-batch.1)
  if(NOT EXISTS ${prefix}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
foreach(program vesiq vesiq-batch)
  execute_process(COMMAND test -x ${prefix}/bin/${program} RESULT_VARIABLE not_executable)
  if(not_executable)
    message(FATAL_ERROR "installed but not executable: bin/${program}")
  endif()
endforeach()

find_program(validate desktop-file-validate REQUIRED)
execute_process(COMMAND ${validate} ${prefix}/share/applications/vesiq.desktop
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate: ${out}${err}")
endif()
file(STRINGS ${prefix}/share/applications/vesiq.desktop entry)
foreach(line "Exec=vesiq" "Icon=vesiq" "Type=Application")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the desktop entry lacks '${line}'")
  endif()
endforeach()

# A PNG's width and height are the big-endian words at bytes 16 and 20.
foreach(size IN LISTS SIZES)
  set(icon ${prefix}/share/icons/hicolor/${size}x${size}/apps/vesiq.png)
  if(NOT EXISTS ${icon})
    message(FATAL_ERROR "no icon of ${size} pixels: ${icon}")
  endif()
  file(READ ${icon} signature LIMIT 8 HEX)
  file(READ ${icon} dims OFFSET 16 LIMIT 8 HEX)
  math(EXPR hex_size "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${hex_size}" 2 -1 digits)
  string(LENGTH "${digits}" n)
  math(EXPR pad "8 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  string(TOLOWER "${zeros}${digits}" word)
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT dims STREQUAL "${word}${word}")
    message(FATAL_ERROR "${icon} is no ${size} x ${size} PNG (${signature} ${dims})")
  endif()
endforeach()

execute_process(COMMAND ${prefix}/bin/vesiq-batch --help
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^Usage: vesiq-batch FOLDER")
  message(FATAL_ERROR "installed vesiq-batch --help gave ${rc}: ${out}${err}")
endif()
foreach(program vesiq-batch vesiq)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY ${prefix}/bin/${program} --version
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "installed ${program} --version gave ${rc}: '${out}${err}', not '${program} ${VERSION}'")
  endif()
endforeach()
file(REMOVE_RECURSE ${prefix})

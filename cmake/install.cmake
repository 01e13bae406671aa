# What `cmake --install` puts under the prefix (GNU layout):
#   bin/vesiq, bin/vesiq-batch
#   share/applications/vesiq.desktop
#   share/icons/hicolor/<n>x<n>/apps/vesiq.png   (made from assets/logo.png at build time)
#   share/man/man1/vesiq.1, share/man/man1/vesiq-batch.1
include(GNUInstallDirs)

set(VESIQ_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(icon_root ${PROJECT_BINARY_DIR}/icons/hicolor)
set(icon_files)
foreach(size IN LISTS VESIQ_ICON_SIZES)
  list(APPEND icon_files ${icon_root}/${size}x${size}/apps/vesiq.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND make_icons ${PROJECT_SOURCE_DIR}/assets/logo.png ${icon_root} ${VESIQ_ICON_SIZES}
  DEPENDS make_icons ${PROJECT_SOURCE_DIR}/assets/logo.png
  COMMENT "Scaling the logo to the desktop icon sizes"
  VERBATIM)
add_custom_target(vesiq_icons ALL DEPENDS ${icon_files})

install(TARGETS vesiq vesiq-batch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/assets/vesiq.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${icon_root} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/doc/vesiq.1 ${PROJECT_SOURCE_DIR}/doc/vesiq-batch.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

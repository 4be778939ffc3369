# What `cmake --install` puts where: GNUInstallDirs paths below any prefix, DESTDIR
# respected. scripts/package builds the Debian package from the same rules.
set(TAMBER_GAMES zarn gravane varka kestel)
set(TAMBER_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tamber-setup)
set(TAMBER_MAN_DIR ${CMAKE_INSTALL_MANDIR}/man6)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A relative symbolic link below the install prefix, recorded in the install manifest.
function(tamber_install_symlink dir name target)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/${name}\")
    message(STATUS \"Installing: \${link} -> ${target}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}\")
    file(CREATE_LINK ${target} \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")")
endfunction()

# Files that Debian wants compressed, made at build time (gzip -n: no name or time).
function(tamber_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${output}.tmp
    COMMAND gzip -9nf ${output}.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${output}.tmp.gz ${output}
    DEPENDS ${source})
endfunction()
tamber_gzip(${CMAKE_SOURCE_DIR}/data/tamber-setup.6 ${CMAKE_BINARY_DIR}/data/tamber-setup.6.gz)
tamber_gzip(${CMAKE_SOURCE_DIR}/data/changelog ${CMAKE_BINARY_DIR}/data/changelog.gz)

# The icon theme's sizes, drawn by tools/icon-png.
set(TAMBER_ICON_DIR ${CMAKE_BINARY_DIR}/data/icons/hicolor)
set(icon_files)
foreach(size 16 32 48 64 128 256)
  set(png ${TAMBER_ICON_DIR}/${size}x${size}/apps/tamber-setup.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAMBER_ICON_DIR}/${size}x${size}/apps
    COMMAND icon-png ${size} ${png}
    DEPENDS icon-png
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND icon_files ${png})
endforeach()
add_custom_target(install_data ALL DEPENDS ${icon_files}
  ${CMAKE_BINARY_DIR}/data/tamber-setup.6.gz ${CMAKE_BINARY_DIR}/data/changelog.gz)

install(TARGETS tamber-setup RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(game ${TAMBER_GAMES})
  tamber_install_symlink(${CMAKE_INSTALL_BINDIR} tamber-${game}-setup tamber-setup)
  tamber_install_symlink(${TAMBER_MAN_DIR} tamber-${game}-setup.6.gz tamber-setup.6.gz)
  install(FILES ${CMAKE_SOURCE_DIR}/data/tamber-${game}-setup.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/data/tamber-setup.6.gz DESTINATION ${TAMBER_MAN_DIR})
install(DIRECTORY ${TAMBER_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${CMAKE_SOURCE_DIR}/data/example.tamber_zarn.tamber_setup.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The pages with their text forms (NAME.txt beside NAME.html), which F1 shows inside the
# program where no browser can show a page.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/help/ DESTINATION ${TAMBER_HELP_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright ${CMAKE_BINARY_DIR}/data/changelog.gz
  DESTINATION ${TAMBER_DOC_DIR})

# The Debian package (scripts/package): dependencies from the binary's libraries; help
# pages and folders open through xdg-open.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamber-setup)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Tamber developers <tamber-setup@tamber-zarn.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup program of the Tamber game-engine ports")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tamber-setup edits what the games Zarn, Gravane, Varka and Kestel read
when they start (display, sound, keyboard, mouse, gamepad, accessibility and
multiplayer settings), saves their configuration files and starts them, also
as a network game server or client.")
# Not "games": that section is for programs in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS xdg-utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

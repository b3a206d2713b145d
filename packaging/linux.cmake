# SPDX-FileCopyrightText: 2026 The Tolvane developers
# SPDX-License-Identifier: GPL-3.0-or-later
#
# Linux: where a desktop finds the program's entry, icons and description,
# and the Debian package that carries them (`make deb`). Included from the
# top level on Linux.

install(FILES resources/tolvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/io.github.tolvane.Tolvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
  install(FILES resources/icons/hicolor/${size}x${size}/apps/tolvane.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES resources/icons/tolvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Debian wants the manual page and the changelog compressed, without a time
# stamp, so that two builds give the same package.
find_program(TOLVANE_GZIP gzip REQUIRED)
set(_packaging_out ${CMAKE_CURRENT_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${_packaging_out}/tolvane.1.gz ${_packaging_out}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_packaging_out}
  COMMAND ${TOLVANE_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/tolvane.1 > ${_packaging_out}/tolvane.1.gz
  COMMAND ${TOLVANE_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog > ${_packaging_out}/changelog.gz
  DEPENDS packaging/tolvane.1 packaging/debian/changelog
  COMMENT "Compressing the manual page and the changelog")
add_custom_target(tolvane_docs ALL DEPENDS ${_packaging_out}/tolvane.1.gz ${_packaging_out}/changelog.gz)
install(FILES ${_packaging_out}/tolvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_packaging_out}/changelog.gz packaging/debian/copyright README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The receiver's manual page is made from its own --help, so that it always
# says what the program does; where help2man is (make deb brings it).
find_program(TOLVANE_HELP2MAN help2man)
if(TOLVANE_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
  add_custom_command(OUTPUT ${_packaging_out}/tolvane-receiver.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_packaging_out}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/packaging/receiver-manpage.sh ${TOLVANE_HELP2MAN} ${TOLVANE_GZIP}
            $<TARGET_FILE:tolvane-receiver> ${_packaging_out}/tolvane-receiver.1.gz
    DEPENDS tolvane-receiver packaging/receiver-manpage.sh
    COMMENT "Making tolvane-receiver's manual page")
  add_custom_target(tolvane_receiver_manpage ALL DEPENDS ${_packaging_out}/tolvane-receiver.1.gz)
  install(FILES ${_packaging_out}/tolvane-receiver.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Folders as Debian makes them, whatever the builder's umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(TOLVANE_MAINTAINER "The Tolvane developers <tolvane@example.org>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tolvane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Tolvane developers")
set(CPACK_PACKAGE_CONTACT "${TOLVANE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the built program links decide the dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The receiver's window on a Wayland session without X11 needs Qt's Wayland
# platform, which no library dependency brings.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "remote control for a slideshow on another computer
Tolvane turns this computer into the remote control of a slideshow that
runs on another computer of the same network. Type the slideshow
computer's address and port, press Connect, and steer the show with twelve
large buttons: Forward, Back, Start, Stop, Slower, Faster, Music On, Music
Off, Minimize, Maximize, Normal and Quit Slideshow.
.
Each press sends one short word over a plain TCP connection; the address
and port are remembered between runs.
.
Tolvane Receiver, for the slideshow computer, turns each button into the
key that the presentation program understands. Its window shows the
address to type into the remote and asks before a remote it does not
know may steer the show.")
include(CPack)

# Installation layout and packages of the installer (cpack, run by
# scripts/package). Only copperleaf-setup and the files a desktop needs to
# show it in the application menu are installed; tools, tests and the demo
# product stay out of the package.
#
# Layout under the packaging prefix /usr:
#   bin/copperleaf-setup
#   share/applications/copperleaf-setup.desktop
#   share/icons/hicolor/<N>x<N>/apps/copperleaf-setup.png, scalable/apps/...svg
#   share/man/man1/copperleaf-setup.1.gz
#   share/doc/copperleaf-setup/copyright, changelog.Debian.gz
#
# The libraries come from the package manager: the .deb's Depends are
# computed from the linked libraries (dpkg-shlibdeps), the .rpm's Requires by
# rpmbuild's own dependency finder.

set(COPPERLEAF_PACKAGE_NAME copperleaf-setup)
set(COPPERLEAF_DEB_RELEASE 1)
set(COPPERLEAF_DEB_VERSION "${PROJECT_VERSION}-${COPPERLEAF_DEB_RELEASE}")
set(COPPERLEAF_DEB_MAINTAINER "Brackwell Packaging <packaging@copperleaf-salvage.example>")
set(COPPERLEAF_ICON_SIZES 16 22 24 32 48 64 128 256)

set(_packaging_source ${PROJECT_SOURCE_DIR}/packaging)
set(_packaging_binary ${PROJECT_BINARY_DIR}/packaging)
set(_doc_dir share/doc/${COPPERLEAF_PACKAGE_NAME})

# Directories the install step makes get the usual modes, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Files made at build time: the icon at each menu size, and the manual page
# and changelog compressed the way Debian wants them (gzip -9, no name or
# time stamp, so the package is reproducible).
find_program(COPPERLEAF_RSVG_CONVERT rsvg-convert)
find_program(COPPERLEAF_GZIP gzip)
set(_icon_svg ${PROJECT_SOURCE_DIR}/skin/art/icon.svg)
set(_package_files)
if(COPPERLEAF_RSVG_CONVERT)
    foreach(size ${COPPERLEAF_ICON_SIZES})
        set(png ${_packaging_binary}/icons/${size}x${size}/${COPPERLEAF_PACKAGE_NAME}.png)
        add_custom_command(
            OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${_packaging_binary}/icons/${size}x${size}
            COMMAND ${COPPERLEAF_RSVG_CONVERT} --width=${size} --height=${size}
                    --keep-aspect-ratio --output=${png} ${_icon_svg}
            DEPENDS ${_icon_svg}
            COMMENT "Rendering the ${size}x${size} menu icon"
            VERBATIM)
        list(APPEND _package_files ${png})
        install(FILES ${png} DESTINATION share/icons/hicolor/${size}x${size}/apps)
    endforeach()
else()
    message(WARNING "rsvg-convert not found: the package gets only the scalable icon "
                    "(scripts/install-deps installs librsvg2-bin)")
endif()
install(FILES ${_icon_svg} DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${COPPERLEAF_PACKAGE_NAME}.svg)

configure_file(${_packaging_source}/changelog.Debian.in ${_packaging_binary}/changelog.Debian @ONLY)
foreach(pair "${_packaging_source}/copperleaf-setup.1|copperleaf-setup.1.gz"
             "${_packaging_binary}/changelog.Debian|changelog.Debian.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 input)
    list(GET pair 1 name)
    add_custom_command(
        OUTPUT ${_packaging_binary}/${name}
        COMMAND ${COPPERLEAF_GZIP} -9 -n -c ${input} > ${_packaging_binary}/${name}
        DEPENDS ${input}
        COMMENT "Compressing ${name}")
    list(APPEND _package_files ${_packaging_binary}/${name})
endforeach()
add_custom_target(copperleaf_package_files ALL DEPENDS ${_package_files})

if(TARGET copperleaf-setup)
    install(TARGETS copperleaf-setup RUNTIME DESTINATION bin)
    # The installer may run as root: its relocations are resolved at start
    # and then made read-only (full RELRO), as Debian's hardened builds do.
    target_link_options(copperleaf-setup PRIVATE "LINKER:-z,relro,-z,now")
endif()
install(FILES ${_packaging_source}/copperleaf-setup.desktop DESTINATION share/applications)
install(FILES ${_packaging_binary}/copperleaf-setup.1.gz DESTINATION share/man/man1)
install(FILES ${_packaging_source}/copyright ${_packaging_binary}/changelog.Debian.gz
        DESTINATION ${_doc_dir})

# Packages.
set(CPACK_PACKAGE_NAME ${COPPERLEAF_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brackwell")
set(CPACK_PACKAGE_CONTACT "${COPPERLEAF_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "web installer of Copperleaf Phone Salvage")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${COPPERLEAF_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${COPPERLEAF_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Certificates for the HTTPS downloads, xdg-open for the product page, and
# fonts with glyphs for every language of the window (CJK as a suggestion).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ca-certificates, xdg-utils, fonts-noto-core | fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fonts-noto-cjk")
# The extended description; cpack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Copperleaf Salvage Setup downloads and installs Brackwell's Copperleaf Phone
Salvage. It shows a window in the desktop's language where the user picks a
folder, accepts the licence and presses Install; it then fetches the current
download description from the maker's server, downloads the product installer
over several resumable connections, verifies its digest and runs it.")

find_program(COPPERLEAF_RPMBUILD rpmbuild)
if(COPPERLEAF_RPMBUILD)
    list(APPEND CPACK_GENERATOR RPM)
    set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
    set(CPACK_RPM_PACKAGE_RELEASE ${COPPERLEAF_DEB_RELEASE})
    set(CPACK_RPM_PACKAGE_LICENSE "Proprietary")
    set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
    set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
    # Folders the distribution's own packages own; the package lists only its files.
    set(_icon_dirs /usr/share/icons /usr/share/icons/hicolor /usr/share/icons/hicolor/scalable
        /usr/share/icons/hicolor/scalable/apps)
    foreach(size ${COPPERLEAF_ICON_SIZES})
        list(APPEND _icon_dirs /usr/share/icons/hicolor/${size}x${size}
             /usr/share/icons/hicolor/${size}x${size}/apps)
    endforeach()
    set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
        /usr/share/applications /usr/share/man /usr/share/man/man1 ${_icon_dirs})
endif()

include(CPack)

# Installation and the Debian packages (cpack -G DEB, or the "package" target):
#   kobu              every program of app/, with a desktop entry and an icon
#   kobu-sync-server  the reference sync server with its systemd unit and the demo data
include(GNUInstallDirs)

set(KOBU_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Every program app/ defines belongs to the client package, whoever adds it.
get_property(kobu_app_targets DIRECTORY ${PROJECT_SOURCE_DIR}/app PROPERTY BUILDSYSTEM_TARGETS)
foreach(target IN LISTS kobu_app_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kobu)
    endif()
endforeach()
install(FILES ${KOBU_PACKAGING_DIR}/kobu.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT kobu)
install(FILES ${KOBU_PACKAGING_DIR}/kobu.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT kobu)

install(TARGETS kobu-sync-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT syncserver)
# --demo finds it next to the program (../share/kobu/demo); the private demo key stays out.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/demo/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kobu/demo COMPONENT syncserver
        PATTERN update-key EXCLUDE)
install(FILES ${KOBU_PACKAGING_DIR}/kobu-sync-server.service
        DESTINATION lib/systemd/system COMPONENT syncserver)
install(FILES ${KOBU_PACKAGING_DIR}/kobu-sync-server.default
        DESTINATION /etc/default RENAME kobu-sync-server COMPONENT syncserver)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kobu)
set(CPACK_PACKAGE_VENDOR "KOBU")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "KOBU <kobu@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_WARN_ON_ABSOLUTE_INSTALL_DESTINATION OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL kobu syncserver)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link, found by dpkg-shlibdeps; what they load at run time
# (Qt's plugins, fonts) is named below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)

set(CPACK_DEBIAN_KOBU_PACKAGE_NAME kobu)
set(CPACK_COMPONENT_KOBU_DESCRIPTION "Desktop client for the announcement of an equestrian show
 The organiser of a show enters its announcement for the regional body that
 approves it and hands it over through the KOBU sync server.")
set(CPACK_DEBIAN_KOBU_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_KOBU_PACKAGE_RECOMMENDS "xdg-utils")

set(CPACK_DEBIAN_SYNCSERVER_PACKAGE_NAME kobu-sync-server)
set(CPACK_COMPONENT_SYNCSERVER_DESCRIPTION "Reference sync server of the KOBU client
 Stores the shows of the KOBU clients in SQLite, authenticates their users and
 offers signed client updates. Runs as a systemd service on loopback.")
set(CPACK_DEBIAN_SYNCSERVER_PACKAGE_DEPENDS "libqt6sql6-sqlite, adduser")
set(CPACK_DEBIAN_SYNCSERVER_PACKAGE_CONTROL_EXTRA
    "${KOBU_PACKAGING_DIR}/conffiles;${KOBU_PACKAGING_DIR}/postinst;${KOBU_PACKAGING_DIR}/prerm;${KOBU_PACKAGING_DIR}/postrm")
set(CPACK_DEBIAN_SYNCSERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)

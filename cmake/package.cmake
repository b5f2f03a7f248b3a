# The Debian package of the station: `cpack -G DEB` in the build folder makes
# pos-station_<version>_<arch>.deb with both programs, the menu entry and its icon.

include(GNUInstallDirs)

install(TARGETS pos-station pos-setup pos-goods pos-sync pos-store RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# pos-sync for a till of a store, as a systemd user unit: pos-sync@<folder>.service.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pos-sync@.service DESTINATION lib/systemd/user)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pos-station.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/pos-station.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pos-station)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_VENDOR "恒远")
set(CPACK_PACKAGE_CONTACT "POS station maintainers <pos-station@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "supermarket cashier station / 超市收银系统")
# Lines are kept short by hand: dpkg shows them as they are.
set(CPACK_PACKAGE_DESCRIPTION [=[
恒远税控POS runs one till of a supermarket: the cashier scans goods and takes
payment, the receipt goes to a 32- or 40-column thermal printer, the cash
drawer opens through the printer and a serial customer display shows the
amounts. An administrator keeps the settings, reads the sales and maintains
the goods file. The user interface is Chinese.
.
恒远税控POS 超市收银系统：扫描商品、收款、打印小票、打开钱箱，
顾客显示屏显示金额；管理员设置参数、查看销售报表、维护商品资料。
.
"pos-setup DIR" creates a station folder, "pos-goods" takes goods lists
in and out of spreadsheets, "pos-sync DIR" keeps a till of a store in
step with the store's PostgreSQL server, "pos-store" sets that server
up and lists its tills; the menu entry starts the
station in ~/station.]=])
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Receipts and windows need a font with Chinese characters; the rest comes
# from the libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The build keeps its debugging symbols; the till does not need them.
set(CPACK_STRIP_FILES ON)
include(CPack)

# The package as a user gets it: built, unpacked, set up and started. Sanitized
# programs are not what ships.
if(NOT POS_SANITIZE)
    add_test(NAME Package.BuildsInstallsAndStarts
             COMMAND ${CMAKE_SOURCE_DIR}/tests/package/package_test.sh ${CMAKE_BINARY_DIR})
    # It starts the real station, which takes the machine's one instance lock.
    # It skips (77) when a station already runs on this machine.
    set_tests_properties(Package.BuildsInstallsAndStarts PROPERTIES
        RESOURCE_LOCK station_instance SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

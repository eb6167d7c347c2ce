# Read by cpack before it packs: the package installs under /usr, where the paths built into
# the programs' .service files, user unit and testtool-start must point.
if(NOT CPACK_TESTTOOL_INSTALL_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "This build was configured with CMAKE_INSTALL_PREFIX=${CPACK_TESTTOOL_INSTALL_PREFIX}: "
        "the package installs in /usr, and its .service files would name programs that are not there. "
        "Configure a build directory for the package with -DCMAKE_INSTALL_PREFIX=/usr (as scripts/test-package does).")
endif()

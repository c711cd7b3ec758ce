# Installing the packager's tools and packing them with CPack: on Linux a Debian
# package of mksetup with the Windows stubs (SETUP_STUBS_DIR names the stubs/
# folder of a Windows build; ./run package does), on Windows a zip of mksetup.exe
# with the stubs in its stubs folder.
set(SETUP_STUBS_DIR "" CACHE PATH "The Windows stubs to install with mksetup (the stubs folder of a Windows build); empty: this build's own")

install(TARGETS mksetup RUNTIME DESTINATION ${SETUP_INSTALL_BINDIR})
# The user's README (the project's README is the developers'), the manifest's
# reference, and on Linux the copyright, the changelog and the manual page in
# Debian's places, the last two compressed as Debian wants them.
install(FILES ${CMAKE_SOURCE_DIR}/docs/package/README.md ${CMAKE_SOURCE_DIR}/docs/mksetup.md
        DESTINATION ${SETUP_INSTALL_DOCDIR})
if(SETUP_STUBS_DIR)
  set(SETUP_INSTALLED_STUBS ${SETUP_STUBS_DIR})
else()
  set(SETUP_INSTALLED_STUBS ${SETUP_BUILD_STUBS})
  if(NOT SETUP_TARGET_WINDOWS)
    message(STATUS "cmake --install takes this build's own stubs; -DSETUP_STUBS_DIR=build-win/stubs takes the Windows ones")
  endif()
endif()
foreach(program ${SETUP_STUB_PROGRAMS})
  install(FILES ${SETUP_INSTALLED_STUBS}/${program}.exe DESTINATION ${SETUP_INSTALL_STUBSDIR})
endforeach()
if(NOT SETUP_TARGET_WINDOWS)
  find_program(SETUP_GZIP gzip REQUIRED)
  set(compressed "")
  foreach(document tools/mksetup/mksetup.1 docs/package/changelog)
    get_filename_component(name ${document} NAME)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/${name}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package
                       COMMAND ${SETUP_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/${document} > ${CMAKE_BINARY_DIR}/package/${name}.gz
                       DEPENDS ${CMAKE_SOURCE_DIR}/${document} VERBATIM)
    list(APPEND compressed ${CMAKE_BINARY_DIR}/package/${name}.gz)
  endforeach()
  add_custom_target(package_documents ALL DEPENDS ${compressed})
  install(FILES ${CMAKE_BINARY_DIR}/package/mksetup.1.gz DESTINATION ${SETUP_INSTALL_MANDIR})
  install(FILES ${CMAKE_BINARY_DIR}/package/changelog.gz ${CMAKE_SOURCE_DIR}/docs/package/copyright
          DESTINATION ${SETUP_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME mksetup)
set(CPACK_PACKAGE_VENDOR "The setup developers")
# The maintainer, from Debian's DEBFULLNAME and DEBEMAIL when ./run package is given them.
set(SETUP_PACKAGE_MAINTAINER "The setup developers <setup@example.invalid>" CACHE STRING
    "The Debian package's maintainer, NAME <EMAIL>")
set(CPACK_PACKAGE_CONTACT "${SETUP_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builds self-extracting setup files for 32-bit Windows applications")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(SETUP_TARGET_WINDOWS)
  # The Windows release build links its programs stripped; they go in as they are.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME mksetup-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  # The Linux tool only: the stubs go in as the Windows build linked them.
  set(CPACK_STRIP_FILES ${SETUP_INSTALL_BINDIR}/mksetup)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS osslsigncode)  # mksetup --sign-cert and --sign-pkcs12 run it
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "mksetup appends a setup archive to the installer's program image: it reads a\nmanifest and the product's files and writes one SETUP.EXE for 32-bit Windows.\nThe Windows stubs (setup.exe, verprobe.exe, unsetup.exe) come with it.")
endif()
include(CPack)

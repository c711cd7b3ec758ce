# Where `cmake --install` puts mksetup, its stubs and its documents. The Linux
# tool follows the usual tree under the prefix, its stubs in a data folder; the
# Windows tools are one folder, the stubs in its stubs folder (beside mksetup.exe
# a setup file named SETUP.EXE would be the stub on a file system that ignores case). mksetup finds its
# stubs at SETUP_STUBS_FROM_BIN from its own directory. The stubs are the
# programs that a setup file carries, each as PROGRAM.exe.
set(SETUP_STUB_PROGRAMS setup verprobe unsetup)
if(SETUP_TARGET_WINDOWS)
  set(SETUP_INSTALL_BINDIR .)
  set(SETUP_INSTALL_STUBSDIR stubs)
  set(SETUP_INSTALL_DOCDIR doc)
  set(SETUP_STUBS_FROM_BIN stubs)
else()
  include(GNUInstallDirs)
  set(SETUP_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(SETUP_INSTALL_STUBSDIR ${CMAKE_INSTALL_DATADIR}/mksetup/stubs)
  set(SETUP_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/mksetup)
  set(SETUP_INSTALL_MANDIR ${CMAKE_INSTALL_MANDIR}/man1)
  file(RELATIVE_PATH SETUP_STUBS_FROM_BIN /${SETUP_INSTALL_BINDIR} /${SETUP_INSTALL_STUBSDIR})
endif()

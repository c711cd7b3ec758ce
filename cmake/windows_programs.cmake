# The Windows target's programs as they ship.
#
# Release builds are optimised for size and stripped: every setup file carries
# setup's image and verprobe's. The product's code uses no C++ library, no
# exceptions and no run-time type information, so none of that support is
# compiled in. After each link, the program's imports are checked: a program may
# need nothing but the platform's own DLLs (a clean system has no zlib1.dll).

if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
  # Functions in sections of their own, so that the linker drops those not called;
  # not data: this toolchain then puts zero-initialised variables into the file
  # (setup's program-wide record alone is 11 KiB of zeros). A program is always
  # loaded at its own base address, so it carries no relocations.
  add_compile_options(-ffunction-sections)
  add_link_options(-s -Wl,--gc-sections -Wl,--disable-reloc-section)
endif()

# The DLLs that every 32-bit Windows brings: the system's own and its C runtime.
set(SETUP_PLATFORM_DLLS KERNEL32 USER32 GDI32 COMDLG32 SHELL32 WINMM VERSION ADVAPI32 MSVCRT)

# windows_product_code(<target>...): code that needs no C++ library: it sees the C
# headers only, and so formats with the platform's C runtime rather than with the
# printf family that the C++ library's headers ask MinGW to link in. Its programs
# carry no unwind tables (cmake/discard_unwind_tables.ld). A release build is
# optimised at link time as one program: across the rooms' libraries the compiler
# sees every caller of a routine, and inlines it or drops what no caller uses
# (a twentieth of setup's file).
function(windows_product_code)
  foreach(target ${ARGN})
    if(CMAKE_BUILD_TYPE STREQUAL "Release")
      set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
    endif()
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-nostdinc++ -fno-exceptions -fno-rtti>
                                             -fno-asynchronous-unwind-tables)
    target_compile_definitions(${target} PRIVATE __USE_MINGW_ANSI_STDIO=0)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_link_options(${target} PRIVATE -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/discard_unwind_tables.ld)
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/discard_unwind_tables.ld)
    endif()
  endforeach()
endfunction()

# windows_shipped_programs(<target>...): checks the programs' imports on every build.
function(windows_shipped_programs)
  string(REPLACE ";" "," allowed "${SETUP_PLATFORM_DLLS}")
  set(checks "")
  foreach(target ${ARGN})
    list(APPEND checks COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:${target}>
                               -DALLOWED=${allowed} -P ${CMAKE_SOURCE_DIR}/cmake/check_imports.cmake)
  endforeach()
  add_custom_target(platform_imports ALL ${checks} VERBATIM)
  add_dependencies(platform_imports ${ARGN})
endfunction()

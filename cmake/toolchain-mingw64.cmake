# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (posix threads, for std::thread and std::mutex).
# scripts/windows-deps writes GATEPASS_WINDOWS_DEPS_FILE's folders of cross-built libraries; without it only
# the MinGW runtime is searched.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GATEPASS_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${GATEPASS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GATEPASS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GATEPASS_MINGW_TRIPLET}-windres)

if(NOT DEFINED GATEPASS_WINDOWS_DEPS_FILE AND DEFINED ENV{GATEPASS_WINDOWS_DEPS_FILE})
    set(GATEPASS_WINDOWS_DEPS_FILE "$ENV{GATEPASS_WINDOWS_DEPS_FILE}")
endif()
set(GATEPASS_WINDOWS_PREFIXES "")
if(GATEPASS_WINDOWS_DEPS_FILE)
    include("${GATEPASS_WINDOWS_DEPS_FILE}")
endif()
# Passed on to try_compile projects, which read the toolchain file again.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GATEPASS_WINDOWS_DEPS_FILE)

set(CMAKE_FIND_ROOT_PATH /usr/${GATEPASS_MINGW_TRIPLET} ${GATEPASS_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the cross-built libraries, never the host's (libfprint, glib).
set(gatepass_pc_dirs "")
foreach(prefix IN LISTS GATEPASS_WINDOWS_PREFIXES)
    list(APPEND gatepass_pc_dirs "${prefix}/lib/pkgconfig")
endforeach()
string(REPLACE ";" ":" gatepass_pc_dirs "${gatepass_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${gatepass_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Debian's hardening flags, as dpkg-buildflags gives them with bind-now added: stack protector, format
# checks, _FORTIFY_SOURCE, read-only relocations bound at start. Only the hardening flags are taken, never
# its -O or -g, which stay the build type's. _FORTIFY_SOURCE needs optimisation, so a Debug build (and
# the instrumented fuzz build) goes without. GATEPASS_HARDENING=OFF leaves every flag alone.
option(GATEPASS_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(GATEPASS_HARDENING AND DPKG_BUILDFLAGS AND NOT WIN32 AND NOT GATEPASS_FUZZ AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(gatepass_hardening_compile "")
    set(gatepass_hardening_link "")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+bindnow ${DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
        if(failed)
            continue()
        endif()
        separate_arguments(flags UNIX_COMMAND "${flags}")
        foreach(flag IN LISTS flags)
            if(flag MATCHES "^-(D_FORTIFY_SOURCE|fstack-protector|fstack-clash-protection|fcf-protection|Wformat|Werror=format-security)")
                list(APPEND gatepass_hardening_compile ${flag})
            elseif(flag MATCHES "^-Wl,-z,(relro|now)$")
                list(APPEND gatepass_hardening_link ${flag})
            endif()
        endforeach()
    endforeach()
    # dpkg-buildflags names FORTIFY in CPPFLAGS; the compiler may already define it.
    add_compile_options(-U_FORTIFY_SOURCE ${gatepass_hardening_compile})
    add_link_options(${gatepass_hardening_link})
    message(STATUS "Hardening: ${gatepass_hardening_compile} ${gatepass_hardening_link}")
endif()

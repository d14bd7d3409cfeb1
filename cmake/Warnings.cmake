# Warnings for the project's own sources (never the framework's).
#
# They are errors on the one compiler the project is built and checked with, Debian bookworm's
# GCC 12, and only warnings on any other. The choice depends on the compiler alone, never on the
# command, so `make demo` and `make test` compile every source with the same flags: the test run
# after a demo build recompiles nothing the demo built, and the compiler cache serves both. The
# two rules still hold: CI and `make test` run on the pinned compiler, where a warning stops
# them; a user building with a newer compiler gets its new warnings as warnings only.
# -DQUELLO_WARNINGS_AS_ERRORS=ON or OFF overrides the choice (to check the code with another
# compiler); AUTO, the default, decides by the compiler.
include(CheckCXXCompilerFlag)

set(QUELLO_PINNED_GCC_MAJOR 12)
set(QUELLO_WARNINGS_AS_ERRORS AUTO CACHE STRING "Warnings in Quello's own sources as errors: AUTO (on with GCC ${QUELLO_PINNED_GCC_MAJOR} only), ON or OFF")
set_property(CACHE QUELLO_WARNINGS_AS_ERRORS PROPERTY STRINGS AUTO ON OFF)

if(QUELLO_WARNINGS_AS_ERRORS STREQUAL "AUTO")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION MATCHES "^${QUELLO_PINNED_GCC_MAJOR}\\.")
        set(QUELLO_WERROR ON)
    else()
        set(QUELLO_WERROR OFF)
    endif()
else()
    set(QUELLO_WERROR ${QUELLO_WARNINGS_AS_ERRORS})
endif()

set(QUELLO_WARNINGS -Wall -Wextra)

# GCC 12 warns about dangling pointers inside the framework's own headers.
check_cxx_compiler_flag(-Wdangling-pointer QUELLO_HAS_DANGLING_POINTER_WARNING)
if(QUELLO_HAS_DANGLING_POINTER_WARNING)
    list(APPEND QUELLO_WARNINGS -Wno-dangling-pointer)
endif()

if(QUELLO_WERROR)
    list(APPEND QUELLO_WARNINGS -Werror)
endif()

# Gives a target of the project's own code the project's warnings.
function(quello_warnings target)
    target_compile_options(${target} PRIVATE ${QUELLO_WARNINGS})
endfunction()

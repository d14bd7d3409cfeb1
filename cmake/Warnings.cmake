# Warnings for the project's own sources (never the framework's). They become errors only when
# asked for: `make test` and CI do, so a new compiler's new warning cannot break a user's build.
include(CheckCXXCompilerFlag)

option(QUELLO_WERROR "Treat warnings in Quello's own sources as errors" OFF)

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

# Compiles a target's sources a few at a time as one translation unit: each of these sources
# includes the framework's headers, and parsing them once per batch instead of once per file takes
# most of their compile time off a fresh build. File-local names that two files of a target share
# live in a namespace of the file's own, or come from one shared header.
set(QUELLO_UNITY_BATCH_SIZE 8)

function(quello_unity target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUELLO_UNITY_BATCH_SIZE})
    # Fixtures in anonymous namespaces are used by the test classes of the same file; in a batch
    # the file is included, and GCC would call that a header's type using an internal one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()


# Real-time edits to the framework's VST3 and LV2 wrappers.
#
# JUCE 7.0.5's wrappers call the heap on the audio thread by themselves, so a plug-in whose own
# code never allocates there still does in every host; and its LV2 wrapper offers the parameters
# only as patch properties, which most LV2 hosts cannot automate. The VST3 wrapper's two lines are
# edited, and the LV2 wrapper gets a reviewed diff (JuceLv2Client.patch), in a copy in the build
# tree; only the VST3 and LV2 plug-in targets are compiled from that copy: the shared code, the
# Standalone app, the tests and the tools use the installed framework as it is.
#
# The edits are written for one JUCE version and each expects its exact original text. A different
# version, a line that is not found exactly once, or a diff that does not apply exactly stops the
# configure step: after a framework upgrade, read the new wrappers, keep, adapt or drop each edit
# below, update the version, and run `ctest -R host` (the allocation checks fail on any heap call
# these edits exist to remove; the LV2 checks on any port the diff no longer gives).

set(QUELLO_JUCE_EDITED_VERSION 7.0.5)

if(NOT JUCE_VERSION VERSION_EQUAL QUELLO_JUCE_EDITED_VERSION)
    message(FATAL_ERROR
        "cmake/JuceWrapperEdits.cmake edits the wrappers of JUCE ${QUELLO_JUCE_EDITED_VERSION}, but "
        "JUCE ${JUCE_VERSION} is installed (${JUCE_MODULES_DIR}). Check each edit against the new "
        "wrappers (see the file's header and the README's build notes) before building the plug-ins.")
endif()

# Mirrors the layout of the installed modules folder, so the wrappers' own includes find the copies.
set(QUELLO_EDITED_JUCE_DIR "${CMAKE_BINARY_DIR}/juce-edited")

set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_FILE}")

# Writes a copy of one framework file with one line replaced. The copy is rewritten only when its
# text changes, so configuring again recompiles nothing.
function(quello_edit_juce_file relative_path original replacement)
    set(source "${JUCE_MODULES_DIR}/${relative_path}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
    file(READ "${source}" text)

    string(FIND "${text}" "${original}" first)
    string(FIND "${text}" "${original}" last REVERSE)

    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR
            "cmake/JuceWrapperEdits.cmake expects this line exactly once in ${source}:\n"
            "    ${original}\n"
            "The installed JUCE is not the one the edit was written for: check the edit against it.")
    endif()

    string(REPLACE "${original}" "${replacement}" text "${text}")

    # file(READ) drops carriage returns: give the copy the framework's own line ends back.
    file(READ "${source}" source_bytes HEX)
    if(source_bytes MATCHES "0d0a")
        string(REPLACE "\n" "\r\n" text "${text}")
    endif()

    set(staged "${CMAKE_BINARY_DIR}/juce-edited-staging/${relative_path}")
    file(WRITE "${staged}" "${text}")

    # The copy must be the installed file, byte for byte, but for the edited line.
    string(HEX "${original}" original_bytes)
    string(HEX "${replacement}" replacement_bytes)
    string(REPLACE "${original_bytes}" "${replacement_bytes}" expected_bytes "${source_bytes}")
    file(READ "${staged}" staged_bytes HEX)
    if(NOT staged_bytes STREQUAL expected_bytes)
        message(FATAL_ERROR "cmake/JuceWrapperEdits.cmake could not copy ${source} with only the edited line changed.")
    endif()

    get_filename_component(folder "${QUELLO_EDITED_JUCE_DIR}/${relative_path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${staged}" "${QUELLO_EDITED_JUCE_DIR}/${relative_path}" ONLY_IF_DIFFERENT)
endfunction()

# Writes a copy of one framework file with a reviewed unified diff applied, for edits larger than a
# line. The diff must apply exactly, with neither fuzz nor offset, and the copy compared with the
# installed file must give back the very same diff: nothing else in the copy differs. To change the
# edit, apply the diff to a copy of the installed file, edit it, and write the diff anew with
#     diff -u --label a/PATH --label b/PATH INSTALLED EDITED > cmake/FILE.patch
# where PATH is the file's path under the modules folder (it keeps the framework's line ends).
function(quello_patch_juce_file relative_path patch_name)
    set(source "${JUCE_MODULES_DIR}/${relative_path}")
    set(patch_file "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${patch_name}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}" "${patch_file}")

    find_program(QUELLO_PATCH_PROGRAM patch)
    find_program(QUELLO_DIFF_PROGRAM diff)
    if(NOT QUELLO_PATCH_PROGRAM OR NOT QUELLO_DIFF_PROGRAM)
        message(FATAL_ERROR "cmake/JuceWrapperEdits.cmake needs the programs patch and diff (scripts/setup.sh installs them).")
    endif()

    set(staging_root "${CMAKE_BINARY_DIR}/juce-edited-staging/patched")
    set(staged "${staging_root}/${relative_path}")
    file(REMOVE_RECURSE "${staging_root}")
    get_filename_component(folder "${staged}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${source}" "${staged}")

    foreach(mode --dry-run --quiet)
        execute_process(
            COMMAND "${QUELLO_PATCH_PROGRAM}" ${mode} --batch --forward --fuzz=0 --no-backup-if-mismatch -p1 -d "${staging_root}" -i "${patch_file}"
            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        if(NOT result EQUAL 0 OR output MATCHES "offset|fuzz")
            message(FATAL_ERROR
                "cmake/JuceWrapperEdits.cmake: cmake/${patch_name} does not apply exactly to ${source}:\n${output}\n"
                "The installed JUCE is not the one the edit was written for: check the edit against it.")
        endif()
    endforeach()

    # The copy must be the installed file, byte for byte, but for the diff.
    set(regenerated "${staging_root}/regenerated.patch")
    execute_process(
        COMMAND "${QUELLO_DIFF_PROGRAM}" -u --label "a/${relative_path}" --label "b/${relative_path}" "${source}" "${staged}"
        OUTPUT_FILE "${regenerated}")
    file(SHA256 "${patch_file}" expected_hash)
    file(SHA256 "${regenerated}" regenerated_hash)
    if(NOT expected_hash STREQUAL regenerated_hash)
        message(FATAL_ERROR "cmake/JuceWrapperEdits.cmake: the copy of ${source} patched with cmake/${patch_name} differs from the installed file in more than the diff.")
    endif()

    get_filename_component(folder "${QUELLO_EDITED_JUCE_DIR}/${relative_path}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${staged}" "${QUELLO_EDITED_JUCE_DIR}/${relative_path}" ONLY_IF_DIFFERENT)
endfunction()

# The wrappers' own module, copied whole (they include their siblings by relative paths), except
# the files edited below. file(COPY) keeps time stamps and skips unchanged files.
set(edited_client_files LV2/juce_LV2_Client.cpp VST3/juce_VST3_Wrapper.cpp)
set(client_copy_exclusions)
foreach(file IN LISTS edited_client_files)
    list(APPEND client_copy_exclusions PATTERN "${file}" EXCLUDE)
endforeach()
file(COPY "${JUCE_MODULES_DIR}/juce_audio_plugin_client" DESTINATION "${QUELLO_EDITED_JUCE_DIR}" ${client_copy_exclusions})

# VST3: every block copied each input bus's channel mapping, vector included; a reference will do.
quello_edit_juce_file(juce_audio_processors/format_types/juce_VST3Common.h
    "            const auto mapping = map[busIndex];"
    "            const auto& mapping = map[busIndex];")

# VST3: the re-entrancy flag lived in dynamic thread-local storage, which the loader allocates on a
# thread's first touch: the first parameter change on a host's audio thread. The one byte now sits
# in the static block glibc keeps spare for libraries loaded later (see the README on its limit).
quello_edit_juce_file(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    "static thread_local bool inParameterChangedCallback = false;"
    "static thread_local bool inParameterChangedCallback [[gnu::tls_model (\"initial-exec\")]] = false;")

# LV2 (see the README's "Framework edits" for each part of the diff):
# - the buffer is sized for the host's announced maximum block length when the instance is made,
#   but each block resized it keeping its content, which reallocated whenever a block was longer
#   than the one before; without keeping content it reuses its storage up to that maximum;
# - every parameter is an input control port "p_<ID>" instead of a patch property; each block
#   applies the ports whose values changed, before any patch:Set of the block; after a state
#   restore the next block takes the ports' values as seen without applying them;
# - the UI writes the plug-in's own parameter changes to the ports, and every value when it opens.
quello_patch_juce_file(juce_audio_plugin_client/LV2/juce_LV2_Client.cpp JuceLv2Client.patch)

# Builds a format's wrapper from the copy. The copied header of juce_audio_processors is found
# before the installed module through an include folder that only this plug-in target sees.
function(quello_use_edited_juce_wrapper plugin_target format)
    get_target_property(wrapper_library juce::juce_audio_plugin_client_${format} ALIASED_TARGET)
    get_target_property(sources ${wrapper_library} INTERFACE_SOURCES)
    list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/" "${QUELLO_EDITED_JUCE_DIR}/")

    foreach(source IN LISTS sources)
        if(NOT source MATCHES "^${QUELLO_EDITED_JUCE_DIR}/")
            message(FATAL_ERROR "The ${format} wrapper compiles ${source}, outside the edited copy.")
        endif()
    endforeach()

    set_target_properties(${wrapper_library} PROPERTIES INTERFACE_SOURCES "${sources}")
    target_include_directories(${plugin_target} BEFORE PRIVATE "${QUELLO_EDITED_JUCE_DIR}")
endfunction()

quello_use_edited_juce_wrapper(Quello_VST3 VST3)
quello_use_edited_juce_wrapper(Quello_LV2 LV2)

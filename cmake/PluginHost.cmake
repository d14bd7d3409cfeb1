# A console program that hosts plug-ins through JUCE's own hosting (the host check, the peer
# benchmark). The plug-in's shared code is not compiled with hosting, so such a program builds its
# own minimal set of modules. Usage: quello_plugin_host(target FORMATS VST3 LV2)
function(quello_plugin_host target)
    cmake_parse_arguments(PARSE_ARGV 1 HOST "" "" "FORMATS")
    foreach(format ${HOST_FORMATS})
        target_compile_definitions(${target} PRIVATE JUCE_PLUGINHOST_${format}=1)
    endforeach()
    target_compile_definitions(${target} PRIVATE
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        QUELLO_LV2_URI="${QUELLO_LV2_URI}")
    target_link_libraries(${target} PRIVATE
        juce::juce_audio_processors
        juce::juce_recommended_config_flags)
endfunction()

# One compiled copy of the JUCE modules, shared by the program, the tests and the benchmarks.
add_library(wavorium_juce STATIC)

target_link_libraries(wavorium_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_utils
        juce::juce_audio_processors
    PUBLIC
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        PkgConfig::WAVORIUM_CODECS)

target_compile_definitions(wavorium_juce
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_USE_FLAC=1
        JUCE_USE_OGGVORBIS=1
        JUCE_ALSA=1
        JUCE_JACK=1
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_INCLUDE_ZLIB_CODE=0
        JUCE_INCLUDE_FLAC_CODE=0
        JUCE_INCLUDE_OGGVORBIS_CODE=0
        JUCE_INCLUDE_PNGLIB_CODE=0
        JUCE_INCLUDE_JPEGLIB_CODE=0
        JUCE_LOG_ASSERTIONS=1)

target_compile_definitions(wavorium_juce
    INTERFACE $<TARGET_PROPERTY:wavorium_juce,COMPILE_DEFINITIONS>)
target_include_directories(wavorium_juce
    INTERFACE $<TARGET_PROPERTY:wavorium_juce,INCLUDE_DIRECTORIES>)

set_target_properties(wavorium_juce PROPERTIES
    POSITION_INDEPENDENT_CODE TRUE
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# The framework's FLAC reader shifts negative sample values left: defined from C++20 on and what
# every compiler does, but the sanitizer build would stop on it. Its GIF decoder (the X11 dragging-hand
# cursor, shown over drag buttons and during every file drag out) reads two bytes before its buffer
# array, inside the same object. Only the framework's code is exempt from these two checks.
if(WAVORIUM_SANITIZE)
    target_compile_options(wavorium_juce PRIVATE -fno-sanitize=shift-base,bounds)
endif()

# One compiled copy of the JUCE modules, shared by the program, the tests and the benchmarks.
add_library(wavorium_juce STATIC)

# The framework's UTF-8 decoding misreads bytes that are not valid UTF-8 and then copies such a text
# past its end (a file name in Latin-1 listed by any file chooser). Its core module is built from a
# copy that carries the patch juce_core-utf8-invalid-bytes.patch; the other modules are used as they
# are and find the patched core first.
set(WAVORIUM_JUCE_PATCH ${CMAKE_CURRENT_LIST_DIR}/juce_core-utf8-invalid-bytes.patch)
set(WAVORIUM_JUCE_PATCHED ${CMAKE_BINARY_DIR}/juce_patched_modules)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${WAVORIUM_JUCE_PATCH})
file(SHA256 ${WAVORIUM_JUCE_PATCH} wavorium_juce_patch_hash)
set(wavorium_juce_patch_stamp ${WAVORIUM_JUCE_PATCHED}/applied.sha256)
set(wavorium_juce_patch_applied "")
if(EXISTS ${wavorium_juce_patch_stamp})
    file(READ ${wavorium_juce_patch_stamp} wavorium_juce_patch_applied)
endif()
# Copied and patched only when the patch changed, so the copy's times stay and nothing rebuilds.
if(NOT wavorium_juce_patch_applied STREQUAL wavorium_juce_patch_hash)
    find_program(WAVORIUM_PATCH_PROGRAM patch REQUIRED)
    file(REMOVE_RECURSE ${WAVORIUM_JUCE_PATCHED})
    file(COPY ${JUCE_MODULES_DIR}/juce_core DESTINATION ${WAVORIUM_JUCE_PATCHED})
    execute_process(COMMAND ${WAVORIUM_PATCH_PROGRAM} -p1 --forward --batch --silent -i ${WAVORIUM_JUCE_PATCH}
                    WORKING_DIRECTORY ${WAVORIUM_JUCE_PATCHED}
                    RESULT_VARIABLE wavorium_juce_patch_result)
    if(NOT wavorium_juce_patch_result EQUAL 0)
        message(FATAL_ERROR "The patch ${WAVORIUM_JUCE_PATCH} does not apply to ${JUCE_MODULES_DIR}/juce_core")
    endif()
    file(WRITE ${wavorium_juce_patch_stamp} ${wavorium_juce_patch_hash})
endif()
get_target_property(wavorium_juce_core_sources juce_core INTERFACE_SOURCES)
list(TRANSFORM wavorium_juce_core_sources REPLACE "^${JUCE_MODULES_DIR}/juce_core/" "${WAVORIUM_JUCE_PATCHED}/juce_core/")
set_target_properties(juce_core PROPERTIES
    INTERFACE_SOURCES "${wavorium_juce_core_sources}"
    INTERFACE_INCLUDE_DIRECTORIES "${WAVORIUM_JUCE_PATCHED}")
target_include_directories(wavorium_juce BEFORE PRIVATE ${WAVORIUM_JUCE_PATCHED})

# The framework's own tests of its text classes, run by a unit test against the patched core, are
# compiled into the core's one file.
set_source_files_properties(${WAVORIUM_JUCE_PATCHED}/juce_core/juce_core.cpp
    TARGET_DIRECTORY wavorium_juce PROPERTIES COMPILE_DEFINITIONS JUCE_UNIT_TESTS=1)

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

# One compiled copy of the JUCE modules, shared by the program, the tests and the benchmarks.
add_library(wavorium_juce STATIC)

# Named patches of the framework: cmake/juce-patches/<module>-<what>.patch, made with paths from the
# modules folder (a/<module>/...). A patched module is copied into the build tree, patched there and
# compiled from there; its headers come before the installed ones for everything built on it.
find_program(WAVORIUM_PATCH_PROGRAM patch REQUIRED)
file(GLOB WAVORIUM_JUCE_PATCHES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch)
list(SORT WAVORIUM_JUCE_PATCHES)
set(WAVORIUM_PATCHED_JUCE_MODULES_DIR ${CMAKE_BINARY_DIR}/juce-patched-modules)
set(WAVORIUM_PATCHED_JUCE_MODULES)

foreach(patch_file IN LISTS WAVORIUM_JUCE_PATCHES)
    get_filename_component(patch_name ${patch_file} NAME)
    if(NOT patch_name MATCHES "^(juce_[a-z_]+)-")
        message(FATAL_ERROR "${patch_name}: a framework patch is named <module>-<what>.patch")
    endif()
    list(APPEND WAVORIUM_PATCHED_JUCE_MODULES ${CMAKE_MATCH_1})
    list(APPEND WAVORIUM_JUCE_PATCHES_OF_${CMAKE_MATCH_1} ${patch_file})
endforeach()
list(REMOVE_DUPLICATES WAVORIUM_PATCHED_JUCE_MODULES)

# A copy of a module no longer patched would still come first on the include path: it goes.
file(GLOB old_patched_dirs LIST_DIRECTORIES true ${WAVORIUM_PATCHED_JUCE_MODULES_DIR}/juce_*)
foreach(old_dir IN LISTS old_patched_dirs)
    get_filename_component(old_module ${old_dir} NAME_WE)
    if(NOT old_module IN_LIST WAVORIUM_PATCHED_JUCE_MODULES)
        file(REMOVE_RECURSE ${WAVORIUM_PATCHED_JUCE_MODULES_DIR}/${old_module} ${WAVORIUM_PATCHED_JUCE_MODULES_DIR}/${old_module}.stamp)
    endif()
endforeach()

set(WAVORIUM_JUCE_PATCH_SET "")

foreach(module IN LISTS WAVORIUM_PATCHED_JUCE_MODULES)
    set(source_dir ${JUCE_MODULES_DIR}/${module})
    set(patched_dir ${WAVORIUM_PATCHED_JUCE_MODULES_DIR}/${module})

    # The copy is made again whenever a patch or the installed module changes.
    set(fingerprint "${JUCE_VERSION}")
    foreach(patch_file IN LISTS WAVORIUM_JUCE_PATCHES_OF_${module})
        file(SHA256 ${patch_file} patch_hash)
        string(APPEND fingerprint " ${patch_hash}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${patch_file})
    endforeach()
    file(TIMESTAMP ${source_dir}/${module}.h module_time UTC)
    string(APPEND fingerprint " ${module_time}")
    string(APPEND WAVORIUM_JUCE_PATCH_SET "${module} ${fingerprint};")

    set(stamp_file ${patched_dir}.stamp)
    set(old_fingerprint "")
    if(EXISTS ${stamp_file})
        file(READ ${stamp_file} old_fingerprint)
    endif()

    if(NOT old_fingerprint STREQUAL fingerprint OR NOT EXISTS ${patched_dir})
        file(REMOVE_RECURSE ${patched_dir} ${stamp_file})
        file(COPY ${source_dir} DESTINATION ${WAVORIUM_PATCHED_JUCE_MODULES_DIR})

        foreach(patch_file IN LISTS WAVORIUM_JUCE_PATCHES_OF_${module})
            execute_process(
                COMMAND ${WAVORIUM_PATCH_PROGRAM} -p1 --forward --batch --silent -d ${WAVORIUM_PATCHED_JUCE_MODULES_DIR} -i ${patch_file}
                RESULT_VARIABLE patch_result
                OUTPUT_VARIABLE patch_output
                ERROR_VARIABLE patch_output)
            if(NOT patch_result EQUAL 0)
                file(REMOVE_RECURSE ${patched_dir})
                message(FATAL_ERROR "The framework patch ${patch_file} does not apply to ${source_dir}:\n${patch_output}")
            endif()
        endforeach()

        file(WRITE ${stamp_file} "${fingerprint}")
    endif()

    # The module's sources compile from the patched copy.
    get_target_property(module_sources ${module} INTERFACE_SOURCES)
    string(REPLACE "${source_dir}/" "${patched_dir}/" module_sources "${module_sources}")
    set_property(TARGET ${module} PROPERTY INTERFACE_SOURCES "${module_sources}")
endforeach()

if(WAVORIUM_PATCHED_JUCE_MODULES)
    target_include_directories(wavorium_juce BEFORE PRIVATE ${WAVORIUM_PATCHED_JUCE_MODULES_DIR})

    # Which framework header a file gets depends on which modules are patched, which a compiler
    # cache looking only at the headers it found before cannot see (a copy made later comes first
    # on the include path): every compile that includes the framework names the patch set, so a
    # result compiled against another set, or against the installed headers, is never reused.
    string(SHA256 patch_set_hash "${WAVORIUM_JUCE_PATCH_SET}")
    string(SUBSTRING ${patch_set_hash} 0 16 patch_set_hash)
    target_compile_definitions(wavorium_juce PUBLIC WAVORIUM_JUCE_PATCH_SET=0x${patch_set_hash})
endif()

# The framework's own tests of its text classes, which a unit test runs against the patched UTF-8
# decoding (juce_core-utf8-invalid-bytes.patch), are compiled into the core's one file.
set_source_files_properties(${WAVORIUM_PATCHED_JUCE_MODULES_DIR}/juce_core/juce_core.cpp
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

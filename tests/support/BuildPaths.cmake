# A definition such as VARNO_CONTENT_BUILD_DIR="/abs/build/content" on a
# compile line keys that compile to the clone's folder in the compiler cache,
# so a fresh clone elsewhere compiles every such file again. This moves each
# definition whose value is an absolute path (or a generator expression, as a
# target's file) out of the compiles of the targets in the folders named:
# the macro then names a BuildPaths:: array (support/BuildPaths.h, included
# before each source), which one small generated source defines.
function(varno_move_build_paths_out_of_compiles)
    foreach(folder ${ARGN})
        get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target ${targets})
            get_target_property(definitions ${target} COMPILE_DEFINITIONS)
            if(NOT definitions)
                continue()
            endif()
            list(REMOVE_DUPLICATES definitions)
            set(kept "")
            set(arrays "")
            foreach(definition ${definitions})
                if(definition MATCHES "^([A-Z0-9_]+)=\"((/|\\$<).*)\"$")
                    string(TOLOWER ${CMAKE_MATCH_1} array)
                    list(APPEND kept "${CMAKE_MATCH_1}=BuildPaths::${array}")
                    string(APPEND arrays "char const ${array}[] = \"${CMAKE_MATCH_2}\";\n")
                else()
                    list(APPEND kept "${definition}")
                endif()
            endforeach()
            if(arrays STREQUAL "")
                continue()
            endif()
            get_target_property(binary_dir ${target} BINARY_DIR)
            set(source ${binary_dir}/${target}_build_paths.cpp)
            file(GENERATE OUTPUT ${source} CONTENT
                "#include \"support/BuildPaths.h\"\n\nnamespace BuildPaths {\n\n${arrays}\n} // namespace BuildPaths\n"
                TARGET ${target})
            set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
            target_sources(${target} PRIVATE ${source})
            target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
            target_compile_options(${target} PRIVATE "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/BuildPaths.h")
        endforeach()
    endforeach()
endfunction()

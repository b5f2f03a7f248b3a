# One static library per folder of src, which links only the folders below it.
#
#   pos_folder_library(TARGET SOURCES ... HEADERS ... [PUBLIC ...] [PRIVATE ...])
#
# A folder's headers are reachable only through its library: each library
# shows its headers in a folder of links of its own in the build tree
# (build/folder-headers/<target>/<folder>/<header>), and that folder is the
# only include path it hands on. A file that includes a header of a folder its
# library does not link therefore fails to compile. PUBLIC are the folders and
# libraries its headers include; PRIVATE those only its sources include.
function(pos_folder_library target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;HEADERS;PUBLIC;PRIVATE")
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(view ${CMAKE_BINARY_DIR}/folder-headers/${target})
    # Made anew at every configure, so a header taken off the list is gone.
    file(REMOVE_RECURSE ${view})
    file(MAKE_DIRECTORY ${view}/${folder})
    foreach(header IN LISTS arg_HEADERS)
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${view}/${folder}/${header}
             SYMBOLIC)
    endforeach()
    if(arg_SOURCES)
        add_library(${target} STATIC ${arg_SOURCES} ${arg_HEADERS})
        target_include_directories(${target} PUBLIC ${view})
        target_link_libraries(${target} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
    else()
        add_library(${target} INTERFACE ${arg_HEADERS})
        target_include_directories(${target} INTERFACE ${view})
        target_link_libraries(${target} INTERFACE ${arg_PUBLIC})
    endif()
endfunction()

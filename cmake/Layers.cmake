# Reads cmake/Layers.txt: CORVEL_LAYERS, the library folders in build order
# (those whose includes the table limits), and CORVEL_SOURCE_FOLDERS, every
# folder that holds C++.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/Layers.txt layer_lines REGEX "^[A-Za-z]")
set(CORVEL_LAYERS)
set(CORVEL_SOURCE_FOLDERS)
foreach(line ${layer_lines})
    string(REGEX MATCH "^[A-Za-z]+" folder "${line}")
    list(APPEND CORVEL_SOURCE_FOLDERS ${folder})
    if(NOT line MATCHES "\\*")
        list(APPEND CORVEL_LAYERS ${folder})
    endif()
endforeach()

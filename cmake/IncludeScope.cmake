# Headers are included as "Folder/Header.h". With the source root on the
# include path every library could include every other one; instead each
# library publishes a directory that holds a single link, named after its
# folder, to that folder. A target then sees its own folder and the folders of
# what it links, so an include of a layer above its own does not compile.
function(corvel_include_scope target folder)
    set(scope ${CMAKE_BINARY_DIR}/include-scopes/${folder})
    file(MAKE_DIRECTORY ${scope})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${scope}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${scope})
endfunction()

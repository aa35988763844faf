# The sources and headers that stand directly in the given folders.
function(qb_sources_in out)
    set(patterns)
    foreach(folder IN LISTS ARGN)
        list(APPEND patterns "${folder}/*.cpp" "${folder}/*.h")
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    set(${out} ${sources} PARENT_SCOPE)
endfunction()

# qb_add_layer(<name> FOLDERS <folder>... [USES <target>...] [HIDES <target>...])
# A static library that may call only what it USES (passed on to its users) and what it HIDES (kept from them).
function(qb_add_layer name)
    cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "FOLDERS;USES;HIDES")
    qb_sources_in(sources ${layer_FOLDERS})
    add_library(${name} STATIC ${sources})
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
    target_link_libraries(${name} PUBLIC ${layer_USES} PRIVATE ${layer_HIDES})
endfunction()

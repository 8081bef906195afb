# cantrevo_library(NAME LINKS deps... [EXCLUDE files...]): one static library from the .cpp files of the
# calling folder and its subfolders (a service of the platform layer keeps its files in a subfolder of
# its own), less the files excluded (such as a program's entry).
# A folder without sources yet makes an interface library, so that its dependants link all the same.
function(cantrevo_library name)
  cmake_parse_arguments(ARG "" "" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  # The headers are listed too, so that moc notices when one of them gains or loses a Q_OBJECT.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

# cantrevo_test(NAME LINKS deps...): one GoogleTest binary from the .cpp files of the calling folder,
# each test registered with CTest on its own so that CTest can run them side by side.
function(cantrevo_test name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE cantrevo_test_main ${ARG_LINKS})
  gtest_discover_tests(${name} NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# cantrevo_help_beside(TARGET): keeps a copy of the help collection beside TARGET's program, where
# the help window looks for it first (help/ must be added before the target's folder).
function(cantrevo_help_beside target)
  add_custom_target(${target}_help_copy ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CANTREVO_HELP_FILES} $<TARGET_FILE_DIR:${target}>
    DEPENDS cantrevo_help
    VERBATIM)
endfunction()

# cantrevo_built_help(TARGET): lets TARGET read the help collection compiled in the build tree, whose
# path it gets as CANTREVO_BUILT_HELP_COLLECTION (help/ must be added before the target's folder).
function(cantrevo_built_help target)
  list(GET CANTREVO_HELP_FILES 0 help_collection)
  add_dependencies(${target} cantrevo_help)
  target_compile_definitions(${target} PRIVATE CANTREVO_BUILT_HELP_COLLECTION="${help_collection}")
endfunction()

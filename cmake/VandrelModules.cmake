# One library per source folder, linked only downward.
#
# Each layer gets its own include root under the build tree, so a kit source
# cannot even name a game header, and a check run at build time rejects any
# SDL, GL or OpenAL include above the engine's back-ends.

set(VANDREL_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
foreach(layer engine kit game)
  file(MAKE_DIRECTORY ${VANDREL_LAYER_ROOT}/${layer})
  if(NOT EXISTS ${VANDREL_LAYER_ROOT}/${layer}/${layer})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${VANDREL_LAYER_ROOT}/${layer}/${layer} SYMBOLIC)
  endif()
endforeach()

function(vandrel_layer_includes out layer)
  if(layer STREQUAL "engine")
    set(dirs ${VANDREL_LAYER_ROOT}/engine)
  elseif(layer STREQUAL "kit")
    set(dirs ${VANDREL_LAYER_ROOT}/engine ${VANDREL_LAYER_ROOT}/kit)
  else()
    set(dirs ${VANDREL_LAYER_ROOT}/engine ${VANDREL_LAYER_ROOT}/kit ${VANDREL_LAYER_ROOT}/game)
  endif()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

# vandrel_module(NAME engine_core LAYER engine [BACKEND] DEPS ... PRIVATE_DEPS ...)
# Sources are the folder's .cpp files. BACKEND marks the engine folders that
# may use SDL, GL and OpenAL.
function(vandrel_module)
  cmake_parse_arguments(M "BACKEND" "NAME;LAYER" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  vandrel_layer_includes(includes ${M_LAYER})
  if(sources)
    add_library(${M_NAME} STATIC ${sources} ${headers})
    target_include_directories(${M_NAME} PUBLIC ${includes})
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${includes})
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
  endif()
  add_library(vandrel::${M_NAME} ALIAS ${M_NAME})

  if(NOT M_BACKEND AND (sources OR headers))
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.layers-ok)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.files)
    file(WRITE ${list_file} "${sources};${headers}")
    add_custom_command(
      OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DLAYER=${M_LAYER} -DSTAMP=${stamp} -DLIST=${list_file}
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
      DEPENDS ${sources} ${headers} ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake
      COMMENT "Checking layering of ${M_NAME}")
    add_custom_target(${M_NAME}_layers DEPENDS ${stamp})
    add_dependencies(${M_NAME} ${M_NAME}_layers)
  endif()
endfunction()

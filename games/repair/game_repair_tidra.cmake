# Tidra's repair game: its class and own scenes (sources of games_repair), its tests and its
# playthrough. Included from this folder's CMakeLists.txt.
target_sources(games_repair PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/game_repair_tidra.cpp
  ${CMAKE_CURRENT_LIST_DIR}/game_repair_tidra_trash.cpp)

# The insect hunt, the wipe and the trash on the built "repairtidra" pack.
rumo_test(games_repair_tidra_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_repair_tidra_test.cpp
  LIBS engine_testing)
rumo_link_components(games_repair_tidra_test games_repair rumo_menus rumo_core)
target_compile_definitions(games_repair_tidra_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(games_repair_tidra_test rumo_content)

# Opening to ending and the replay, played by a scripted child.
rumo_test(playthrough_repair_tidra_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/playthrough/repair_tidra_playthrough_test.cpp
  LIBS engine_testing)
rumo_link_components(playthrough_repair_tidra_test games_repair rumo_menus rumo_core)
target_compile_definitions(playthrough_repair_tidra_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(playthrough_repair_tidra_test rumo_content)

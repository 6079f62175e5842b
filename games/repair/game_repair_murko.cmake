# Murko's repair game: its class and own scenes (sources of games_repair), its tests and its
# playthrough. Included from this folder's CMakeLists.txt.
target_sources(games_repair PRIVATE game_repair_murko.cpp)

# The game's frame over the built "repairmurko" pack: the box stack and the walk reached by
# skipping the steps before them, their ends taken once, and the pack's authored durations.
rumo_test(games_repair_murko_test SOURCES game_repair_murko_test.cpp LIBS engine_testing)
rumo_link_components(games_repair_murko_test games_repair rumo_menus rumo_core)
target_compile_definitions(games_repair_murko_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(games_repair_murko_test rumo_content)

rumo_test(playthrough_repair_murko_test
          SOURCES ${CMAKE_SOURCE_DIR}/tests/playthrough/repair_murko_playthrough_test.cpp
          LIBS engine_testing)
rumo_link_components(playthrough_repair_murko_test games_repair rumo_menus rumo_core)
target_compile_definitions(playthrough_repair_murko_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(playthrough_repair_murko_test rumo_content)

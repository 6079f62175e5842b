# Tobbe's repair game: its class and own scenes (sources of games_repair), its tests and its
# playthrough. Included from this folder's CMakeLists.txt.
target_sources(games_repair PRIVATE game_repair_tobbe.cpp)

# The game's frame over the built "repairtobbe" pack: the pouring reached by skipping the steps
# before it, its end taken once.
rumo_test(games_repair_tobbe_test SOURCES game_repair_tobbe_test.cpp LIBS engine_testing)
rumo_link_components(games_repair_tobbe_test games_repair rumo_menus rumo_core)
target_compile_definitions(games_repair_tobbe_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(games_repair_tobbe_test rumo_content)

rumo_test(playthrough_repair_tobbe_test
          SOURCES ${CMAKE_SOURCE_DIR}/tests/playthrough/repair_tobbe_playthrough_test.cpp
          LIBS engine_testing)
rumo_link_components(playthrough_repair_tobbe_test games_repair rumo_menus rumo_core)
target_compile_definitions(playthrough_repair_tobbe_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(playthrough_repair_tobbe_test rumo_content)

# Tazo's repair game: its class and own scenes (sources of games_repair), its tests and its
# playthrough. Included from this folder's CMakeLists.txt.
target_sources(games_repair PRIVATE
  game_repair_tazo.cpp
  game_repair_tazo_cats.cpp
  game_repair_tazo_machine.cpp
  game_repair_tazo_parts.cpp)

# The parts and the bolt, the machine and the cat rescue on the built "repairtazo" pack, each
# reached by skipping the steps before it.
rumo_test(games_repair_tazo_test SOURCES game_repair_tazo_test.cpp LIBS engine_testing)
rumo_link_components(games_repair_tazo_test games_repair rumo_menus rumo_core)
target_compile_definitions(games_repair_tazo_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(games_repair_tazo_test rumo_content)

# "RepairTazo" from the host's opening to the ending and again after the replay.
rumo_test(playthrough_repair_tazo_test
          SOURCES ${CMAKE_SOURCE_DIR}/tests/playthrough/repair_tazo_playthrough_test.cpp
          LIBS engine_testing)
rumo_link_components(playthrough_repair_tazo_test games_repair rumo_menus rumo_core)
target_compile_definitions(playthrough_repair_tazo_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(playthrough_repair_tazo_test rumo_content)

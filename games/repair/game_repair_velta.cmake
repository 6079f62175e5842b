# Velta's repair game: its class and own scenes (sources of games_repair), its tests and its
# playthrough. Included from this folder's CMakeLists.txt.
target_sources(games_repair PRIVATE game_repair_velta.cpp game_repair_velta_claw.cpp)

# The claw machine on the built "repairvelta" pack: the parts shown, the picks, and the grab and
# the release through the jaws' contacts.
rumo_test(games_repair_velta_test SOURCES game_repair_velta_claw_test.cpp LIBS engine_testing)
rumo_link_components(games_repair_velta_test games_repair rumo_menus rumo_core)
target_compile_definitions(games_repair_velta_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(games_repair_velta_test rumo_content)

# Opening to ending and the replay, played by a scripted child.
rumo_test(playthrough_repair_velta_test
          SOURCES ${CMAKE_SOURCE_DIR}/tests/playthrough/repair_velta_playthrough_test.cpp
          LIBS engine_testing)
rumo_link_components(playthrough_repair_velta_test games_repair rumo_menus rumo_core)
target_compile_definitions(playthrough_repair_velta_test PRIVATE
                           RUMO_PACKS_DIR="${CMAKE_BINARY_DIR}/content/packs/aos")
add_dependencies(playthrough_repair_velta_test rumo_content)

# Tidra's repair game: its class and own scenes (sources of games_repair), its tests and its
# playthrough. Included from this folder's CMakeLists.txt.
